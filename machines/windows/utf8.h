// UTF-8 and Windows' UTF-16, for the wide calls (the program's own strings are all UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace tarvel {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

}  // namespace tarvel
