// Which of the module's bitmaps a control shows on screen, found by comparing pixels.
#pragma once

#include <string>

#include "ui.h"

namespace korvane::dialogs {

// The name of the ink button's bitmap ("IIU", "IID", "IIF", "IIX") whose pixels the button shows,
// waiting up to a second for want to appear; "none" when it shows none of them.
std::string ButtonPicture(HWND button, const std::string& want);

}  // namespace korvane::dialogs
