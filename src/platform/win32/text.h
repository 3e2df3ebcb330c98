// UTF-8 for our strings, UTF-16 for the system's wide calls.
#pragma once

#include <string>
#include <string_view>

namespace korvane::platform {

std::wstring Widen(std::string_view text);
std::string Narrow(std::wstring_view text);

}  // namespace korvane::platform
