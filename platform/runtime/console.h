// The text screen: 80x25 cells. On a terminal it is drawn with ANSI sequences as it changes; on
// anything else its rows come out as plain lines when the run ends.
#pragma once

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

namespace tarvel {

class Console {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // out is not owned. terminal: whether out is a terminal.
  Console(std::FILE* out, bool terminal);

  // Graphics closed: the screen is cleared and the cursor goes to the top-left corner. On a
  // terminal the old lines scroll up into its scrollback instead of being erased.
  void Clear();
  // The run started again (a seek): the screen forgets what was written, as at the start, and
  // prints nothing.
  void Reset() { *this = Console(out_, terminal_); }
  void GotoXY(int col, int row);
  void Write(std::string_view text);
  void WriteLn(std::string_view text);
  // Non-terminal: prints the rows up to the last one written, trailing blanks trimmed, once.
  void Flush();

  // What the screen holds: its rows (each as long as its last character written) and the
  // cursor's cell (1-based).
  const std::array<std::string, kRows>& rows() const { return rows_; }
  int column() const { return col_; }
  int row() const { return row_; }
  // The errno of the first write to out that failed, or 0: every write is checked as it is
  // handed on (a terminal's at each text written, the plain rows' at the end).
  int write_error() const { return write_error_; }

 private:
  void Put(char c);
  void NewLine();
  // Hands what was written on to out, noting a failure.
  void Push();

  std::FILE* out_;
  bool terminal_;
  bool dirty_ = false;
  int col_ = 1;
  int row_ = 1;
  int last_row_ = 0;
  int write_error_ = 0;
  std::array<std::string, kRows> rows_;
};

}  // namespace tarvel
