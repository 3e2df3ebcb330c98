// Colour matching by the module: the page's RGB or CMYK colours go through its colour-adjust entry
// (CSOCAAdjust, from the OCAConfiguration it answered) and come back as the medium's CMYK inks.
#pragma once

#include <memory>
#include <string>

#include "image.h"
#include "korvane/korvane.h"

namespace korvane::print {

// The page as matched CMYK; null with the module's reason when its links cannot serve the page.
std::unique_ptr<PageImage> MatchColours(std::unique_ptr<PageImage> image, const EngineRecord& engine,
                                        PrivateHandle* handle, std::string& error);

}  // namespace korvane::print
