// Standard input, output and error for a program of the GUI subsystem. Started from Explorer it
// has none, and they are filled with NUL; started from a console, the ones that are not already
// redirected to a file or a pipe are the console's, so the text screen and the messages show
// there as they do for a console program. All three pass bytes as they are, as on Linux (no CR
// before each LF): the text screen and the messages are the same bytes as the Linux program's.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <initializer_list>

#include "machines/posix/standard_descriptors.h"

namespace tarvel {
namespace {

bool Usable(DWORD which) {
  const HANDLE h = ::GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// Points the C runtime's stream (and descriptor) at name, and the standard handle at it too.
bool Reopen(FILE* stream, const char* name, const char* mode, DWORD which) {
  if (std::freopen(name, mode, stream) == nullptr) return false;
  const auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  if (h != INVALID_HANDLE_VALUE) ::SetStdHandle(which, h);
  return true;
}

bool Binary() {
  bool ok = true;
  for (FILE* stream : {stdin, stdout, stderr})
    ok = ::_setmode(::_fileno(stream), _O_BINARY) != -1 && ok;
  return ok;
}

}  // namespace

bool OpenClosedStandardDescriptors() {
  const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  FILE* streams[] = {stdin, stdout, stderr};
  bool missing = false;
  for (DWORD w : which) missing = missing || !Usable(w);
  if (!missing) return Binary();
  const bool console = ::AttachConsole(ATTACH_PARENT_PROCESS) != 0;
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    if (Usable(which[i])) continue;
    const char* name = console ? (i == 0 ? "CONIN$" : "CONOUT$") : "NUL";
    ok = Reopen(streams[i], name, i == 0 ? "r" : "w", which[i]) && ok;
  }
  // The console is written unbuffered, as a terminal's standard error is.
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  return Binary() && ok;
}

}  // namespace tarvel
