// The text screen: ANSI output on a terminal, plain rows otherwise.
#include "platform/runtime/console.h"

#include <algorithm>

#if __has_include(<sys/ioctl.h>)
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace tarvel {
namespace {

// The rows of the terminal that out is, or the text screen's own 25 when it does not say.
int TerminalRows(std::FILE* out) {
#if __has_include(<sys/ioctl.h>) && defined(TIOCGWINSZ)
  winsize size{};
  if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
#else
  (void)out;
#endif
  return Console::kRows;
}

}  // namespace

Console::Console(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

void Console::Clear() {
  for (auto& row : rows_) row.clear();
  col_ = 1;
  row_ = 1;
  last_row_ = 0;
  if (terminal_) {
    // Cleared by scrolling: from the bottom row, a line feed per row moves everything on the
    // terminal up into its scrollback, so nothing written before (a warning, the shell's own
    // lines) is lost; then the cursor goes home, where the text screen's row 1 is.
    const int rows = TerminalRows(out_);
    std::fprintf(out_, "\x1b[%d;1H", rows);
    for (int r = 0; r < rows; ++r) std::fputc('\n', out_);
    std::fputs("\x1b[H", out_);
    Push();
  }
}

void Console::GotoXY(int col, int row) {
  if (col < 1 || col > kColumns || row < 1 || row > kRows) return;
  col_ = col;
  row_ = row;
  if (terminal_) std::fprintf(out_, "\x1b[%d;%dH", row, col);
}

void Console::Put(char c) {
  std::string& line = rows_[static_cast<std::size_t>(row_ - 1)];
  const auto at = static_cast<std::size_t>(col_ - 1);
  if (line.size() <= at) line.resize(at + 1, ' ');
  line[at] = c;
  last_row_ = std::max(last_row_, row_);
  dirty_ = true;
  if (terminal_) std::fputc(c, out_);
  if (++col_ > kColumns) NewLine();
}

void Console::NewLine() {
  col_ = 1;
  if (row_ < kRows) {
    ++row_;
  } else {
    // The screen scrolls up by one row.
    std::rotate(rows_.begin(), rows_.begin() + 1, rows_.end());
    rows_.back().clear();
    last_row_ = std::max(0, last_row_ - 1);
  }
  if (terminal_) std::fputs("\r\n", out_);
}

void Console::Write(std::string_view text) {
  for (char c : text) {
    if (c == '\n') {
      NewLine();
    } else {
      Put(c);
    }
  }
  if (terminal_) Push();
}

void Console::WriteLn(std::string_view text) {
  Write(text);
  NewLine();
  // A line that was ended counts as written, even when empty.
  last_row_ = std::max(last_row_, row_ - 1);
  dirty_ = true;
  if (terminal_) Push();
}

void Console::Flush() {
  if (terminal_ || !dirty_) return;
  for (int r = 0; r < last_row_; ++r) {
    std::string line = rows_[static_cast<std::size_t>(r)];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
  }
  Push();
  dirty_ = false;
}

void Console::Push() {
  // A failed write marks the stream; the error stays until the stream is cleared, so each push
  // sees it, and the first one keeps its reason.
  errno = 0;
  if ((std::fflush(out_) != 0 || std::ferror(out_) != 0) && write_error_ == 0)
    write_error_ = errno != 0 ? errno : EIO;
}

}  // namespace tarvel
