// Loading the video encoder module. It is looked for only beside the program itself (or in the
// installed tree's lib/tarvel/ next to its bin/), never on a search path or in the current
// directory, so a recording can't be made to run another library.
#include "record/video_encoder.h"

#ifdef _WIN32
#include "record/windows/module_loader.h"
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include "record/output_file.h"

namespace tarvel {
namespace {

#ifndef _WIN32
CreateVideoEncoderFn LoadModule(const std::string& folder, std::string& why) {
  if (folder.empty()) {
    why = "video recording is not available (the program's folder is unknown)";
    return nullptr;
  }
  // Beside the program in a build folder; in an installed tree, bin/ has it in ../lib/tarvel/.
  std::string path = folder + kVideoModuleName;
  if (::access(path.c_str(), F_OK) != 0) {
    const std::string installed = folder + "../lib/tarvel/" + kVideoModuleName;
    if (::access(installed.c_str(), F_OK) == 0) path = installed;
  }
  // Kept loaded for the rest of the process: the encoders it makes run its code to the end.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* err = ::dlerror();
    const std::string cause = err != nullptr ? err : path;
    // The module is there but a library it links is not: FFmpeg's, which the Debian package
    // only recommends, as only a recording loads them.
    if (::access(path.c_str(), F_OK) == 0 && cause.rfind(path, 0) != 0) {
      why =
          "video recording needs FFmpeg's libraries (libavcodec, libavformat, libavutil), and "
          "one is missing: " +
          cause;
    } else {
      why = "video recording is not available (" + cause + ")";
    }
    return nullptr;
  }
  void* entry = ::dlsym(module, kVideoModuleEntry);
  if (entry == nullptr) {
    why = "video recording is not available (" + path + " has no " + kVideoModuleEntry + ")";
    return nullptr;
  }
  return reinterpret_cast<CreateVideoEncoderFn>(entry);
}
#endif

}  // namespace

std::unique_ptr<VideoEncoder> VideoEncoder::Create(const VideoSettings& settings,
                                                   const std::string& program_folder,
                                                   std::string& why) {
  const CreateVideoEncoderFn create = LoadModule(program_folder, why);
  if (create == nullptr) return nullptr;
  std::unique_ptr<VideoEncoder> encoder(create(settings, why));
  // Found before the show, not by the header that can't be written at its first frame.
  OutputTarget target;
  std::string unresolved;  // said by the check of the outputs, or by making the file
  if (encoder && encoder->seeks() && ResolveOutput(settings.path, target, unresolved) &&
      !Seekable(target)) {
    why =
        "this container needs a file it can seek in, not a FIFO, a socket or a terminal (.mkv "
        "and .webm do without)";
    return nullptr;
  }
  return encoder;
}

}  // namespace tarvel
