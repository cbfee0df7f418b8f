// The trace: one tab-separated line per event of the run (t_ms, event, arg, scene, hash).
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/run.h"

namespace tarvel {

// Null when the file can't be opened.
std::unique_ptr<RunObserver> MakeTraceWriter(const std::string& path);

}  // namespace tarvel
