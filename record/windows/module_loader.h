// Loading the video encoder module on Windows.
#pragma once

#include <string>

#include "record/video_encoder.h"

namespace tarvel {

// The module's entry from tarvel_video.dll beside the program (folder ends with a separator),
// loaded by its full name only: neither the current folder nor the search path is looked in,
// for it or for the DLLs it needs. Null and the reason when it can't be loaded.
CreateVideoEncoderFn LoadModule(const std::string& folder, std::string& why);

}  // namespace tarvel
