// The text screen: 80x25 cells. On a terminal it is drawn with ANSI sequences as it changes; on
// anything else its rows come out as plain lines when the run ends.
#pragma once

#include <array>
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

 private:
  void Put(char c);
  void NewLine();

  std::FILE* out_;
  bool terminal_;
  bool dirty_ = false;
  int col_ = 1;
  int row_ = 1;
  int last_row_ = 0;
  std::array<std::string, kRows> rows_;
};

}  // namespace tarvel
