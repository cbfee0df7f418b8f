// The video module through LoadLibraryExW, by its full wide name.
#include "record/windows/module_loader.h"

#include <windows.h>

#include "record/windows/wide_names.h"

namespace tarvel {

CreateVideoEncoderFn LoadModule(const std::string& folder, std::string& why) {
  if (folder.empty()) {
    why = "video recording is not available (the program's folder is unknown)";
    return nullptr;
  }
  const std::string path = folder + kVideoModuleName;
  const std::wstring wide = Wide(path);
  // Kept loaded for the rest of the process: the encoders it makes run its code to the end.
  const HMODULE module = ::LoadLibraryExW(
      wide.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr) {
    why = "video recording is not available (" + path + " cannot be loaded, error " +
          std::to_string(::GetLastError()) + ")";
    return nullptr;
  }
  const FARPROC entry = ::GetProcAddress(module, kVideoModuleEntry);
  if (entry == nullptr) {
    why = "video recording is not available (" + path + " has no " + kVideoModuleEntry + ")";
    return nullptr;
  }
  return reinterpret_cast<CreateVideoEncoderFn>(reinterpret_cast<void (*)()>(entry));
}

}  // namespace tarvel
