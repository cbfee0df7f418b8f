// For each platform's output file (output_file.cpp, windows/output_file.cpp).
#pragma once

#include <string>

namespace tarvel {

// Eight random letters and digits, for a temporary's name.
std::string RandomSuffix();

}  // namespace tarvel
