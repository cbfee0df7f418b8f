// Snapshots of the screen as palette PNGs: at scene ends and when graphics closes, and at listed
// show times by the frame rule.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/run.h"

namespace tarvel {

// Scene-end snapshots (NN-Scene.png by show order) and closegraph.png, in dir; plus at-MS.png for
// each listed show time (empty dir: the current directory).
std::unique_ptr<RunObserver> MakeSnapshotWriter(const std::string& dir, bool scene_ends,
                                                std::vector<std::uint64_t> at_times);

}  // namespace tarvel
