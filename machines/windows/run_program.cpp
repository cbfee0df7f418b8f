// Running a program file from the current directory with CreateProcessW: the file is named by
// its full path in the current directory, so no search path is consulted (nor the program's own
// folder, nor the system's), and the arguments reach it as the show passed them, quoted by the
// rules the C runtime's parser (CommandLineToArgvW) undoes. No shell is involved.
#include "machines/posix/run_program.h"

#include <windows.h>

#include <string>
#include <vector>

#include "machines/windows/utf8.h"
#include "platform/runtime/run.h"

namespace tarvel {
namespace {

// How long a program that was asked to end gets to end before it is ended by force.
constexpr DWORD kGraceMs = 2000;
// How often the wait looks at EndRequested.
constexpr DWORD kTickMs = 50;

// One argument as the C runtime reads it back: quoted when it is empty or holds a blank or a
// quote; a quote is escaped, and so is each backslash that comes before a quote (or the closing
// one), and no other.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h) {}
  ~Handle() {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

// Standard input, output and error as inheritable copies, and the list that lets the program
// inherit those and nothing else of ours.
class StandardHandles {
 public:
  StandardHandles() {
    const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int i = 0; i < 3; ++i) {
      const HANDLE h = ::GetStdHandle(which[i]);
      if (h == nullptr || h == INVALID_HANDLE_VALUE ||
          !::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copies_[i], 0, TRUE,
                             DUPLICATE_SAME_ACCESS))
        copies_[i] = nullptr;
    }
    for (HANDLE h : copies_)
      if (h != nullptr) list_.push_back(h);
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    attributes_.resize(size);
    auto* a = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_.data());
    if (!list_.empty() && ::InitializeProcThreadAttributeList(a, 1, 0, &size)) {
      initialized_ = true;
      ready_ = ::UpdateProcThreadAttribute(a, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, list_.data(),
                                           list_.size() * sizeof(HANDLE), nullptr, nullptr);
    }
  }
  ~StandardHandles() {
    if (initialized_)
      ::DeleteProcThreadAttributeList(
          reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_.data()));
    for (HANDLE h : copies_)
      if (h != nullptr) ::CloseHandle(h);
  }
  StandardHandles(const StandardHandles&) = delete;
  StandardHandles& operator=(const StandardHandles&) = delete;

  // Fills in the start-up information; false when the program can inherit nothing.
  bool Pass(STARTUPINFOEXW& startup) {
    if (!ready_) return false;
    startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = copies_[0];
    startup.StartupInfo.hStdOutput = copies_[1];
    startup.StartupInfo.hStdError = copies_[2];
    startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes_.data());
    return true;
  }

 private:
  HANDLE copies_[3] = {};
  std::vector<HANDLE> list_;
  std::vector<char> attributes_;
  bool initialized_ = false;
  bool ready_ = false;
};

}  // namespace

int RunProgram(std::string_view program, std::string_view cmdline) {
  // A name with a folder or a drive in it is refused: the program is looked for here only.
  if (program.empty() || program.find_first_of("/\\:") != std::string_view::npos)
    return kProgramNotFound;
  const std::wstring name = Widen(program);
  std::wstring here(MAX_PATH, L'\0');
  const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(here.size()), here.data());
  if (n == 0 || n >= here.size()) return kProgramNotFound;
  here.resize(n);
  if (here.back() != L'\\') here += L'\\';
  const std::wstring path = here + name;
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return kProgramNotFound;

  std::wstring line;
  AppendQuoted(line, name);
  for (const std::string& a : SplitCommandLine(cmdline)) AppendQuoted(line, Widen(a));

  // The program and whatever it starts share a job, which goes as a whole when the run is asked
  // to end; it gets a process group of its own, which that end reaches first with Ctrl+Break.
  Handle job(::CreateJobObjectW(nullptr, nullptr));
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  StandardHandles standard;
  const BOOL inherit = standard.Pass(startup) ? TRUE : FALSE;
  PROCESS_INFORMATION info{};
  const DWORD flags = CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT |
                      (inherit ? EXTENDED_STARTUPINFO_PRESENT : 0);
  if (!::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, inherit, flags, nullptr,
                        nullptr, &startup.StartupInfo, &info))
    return kProgramNotRunnable;
  Handle process(info.hProcess);
  Handle thread(info.hThread);
  if (job.get() != nullptr) ::AssignProcessToJobObject(job.get(), process.get());
  ::ResumeThread(thread.get());

  // No time-out: the show waits for its music program as long as it takes, unless the run is
  // asked to end meanwhile.
  while (::WaitForSingleObject(process.get(), kTickMs) == WAIT_TIMEOUT) {
    if (EndRequested() == 0) continue;
    ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, info.dwProcessId);
    if (::WaitForSingleObject(process.get(), kGraceMs) == WAIT_TIMEOUT) {
      if (job.get() != nullptr) ::TerminateJobObject(job.get(), 1);
      ::TerminateProcess(process.get(), 1);
      ::WaitForSingleObject(process.get(), INFINITE);
    }
    return 1;
  }
  DWORD code = 1;
  if (!::GetExitCodeProcess(process.get(), &code)) return kProgramNotRunnable;
  return code == 0 ? 0 : 1;
}

}  // namespace tarvel
