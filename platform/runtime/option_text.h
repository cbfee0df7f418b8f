// The pieces the command line's and the page's options are written in: decimal numbers (show
// times, counts) and comma-separated lists.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvel {

// A decimal number of digits alone: no sign, no spaces, nothing after it; false otherwise or when
// it does not fit.
bool ParseUnsigned(std::string_view s, std::uint64_t& out);

// The items between the commas, each a view into s; a text without a comma is one item.
std::vector<std::string_view> SplitCommas(std::string_view s);

}  // namespace tarvel
