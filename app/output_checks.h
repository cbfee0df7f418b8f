// The outputs a native run writes, checked before any is made.
#pragma once

#include <string>

#include "app/options.h"

namespace tarvel {

// Checks every output the options ask for (the recording, the trace, each snapshot) before any
// is made: each can be written, and no two are the same file. Empty when they can; the one-line
// message otherwise.
std::string CheckOutputs(const Options& options);

}  // namespace tarvel
