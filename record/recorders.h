// Observers that record a run: the trace file and the PNG snapshots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/run.h"

namespace tarvel {

// One tab-separated line per event: t_ms, event, arg, scene, hash. Null when the file can't be
// opened.
std::unique_ptr<RunObserver> MakeTraceWriter(const std::string& path);

// Scene-end snapshots (NN-Scene.png by show order) and closegraph.png, in dir; plus at-MS.png for
// each listed show time (empty dir: the current directory).
std::unique_ptr<RunObserver> MakeSnapshotWriter(const std::string& dir, bool scene_ends,
                                                std::vector<std::uint64_t> at_times);

}  // namespace tarvel
