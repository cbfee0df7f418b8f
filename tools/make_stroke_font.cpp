// Generator of platform/graphics/stroke_font_data.cpp, the glyph table of font 9, from Hershey
// font data.
//
// Usage: make_stroke_font [input.jhf [output.cpp]]
// Defaults: /usr/share/hershey-fonts/futural.jhf (Debian package hershey-fonts-data) and
// platform/graphics/stroke_font_data.cpp. Run by hand from the repository root; the output is
// committed, and a test checks that running it again gives the same table.
//
// A .jhf record is: a 5-character glyph number, a 3-character vertex count, then that many
// coordinate pairs of two characters each (value = character - 'R'), the first pair being the
// glyph's left and right bounds, " R" lifting the pen. Records follow each other in character
// order from code 32; long records may wrap over several lines.
//
// The glyphs are mapped to our font units (quarter pixels at scale 1): capitals 45 px tall with
// their top at y = 0, descenders squeezed to 10 px below the baseline, and the whole glyph
// condensed horizontally so the show's wide titles fit the screen.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFirstCode = 32;
constexpr int kLastCode = 126;
constexpr double kUnitsPerPixel = 4.0;

// Hershey rows of the capital top and of the baseline, and how far descenders reach below it.
constexpr int kHersheyCapTop = -12;
constexpr int kHersheyBaseline = 9;
constexpr int kHersheyDescent = 7;

// Pixels at scale 1.
constexpr double kCapHeightPx = 45.0;
constexpr double kDescentPx = 10.0;
// Horizontal scale relative to the vertical one.
constexpr double kCondense = 0.6;

constexpr double kVerticalScale =
    kCapHeightPx * kUnitsPerPixel / (kHersheyBaseline - kHersheyCapTop);
constexpr double kDescentScale = kDescentPx * kUnitsPerPixel / kHersheyDescent;
constexpr double kHorizontalScale = kVerticalScale * kCondense;

struct Point {
  int x, y;
  bool pen_up;
};

struct Glyph {
  int left = 0, right = 0;
  std::vector<Point> points;
};

int MapX(int hx, int left) {
  return static_cast<int>(std::lround((hx - left) * kHorizontalScale));
}

// Above the baseline the vertical scale gives 45 px capitals; below it descenders are squeezed
// to reach 10 px, so a text's lowest ink stays where the show's layout expects it.
int MapY(int hy) {
  const double units = hy <= kHersheyBaseline
                           ? (hy - kHersheyCapTop) * kVerticalScale
                           : (kHersheyBaseline - kHersheyCapTop) * kVerticalScale +
                                 (hy - kHersheyBaseline) * kDescentScale;
  return static_cast<int>(std::lround(units));
}

bool ReadGlyphs(const std::string& path, std::vector<Glyph>& glyphs) {
  std::ifstream in(path);
  if (!in) return false;
  std::string text, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text += line;
    text += '\n';
  }
  std::size_t pos = 0;
  auto next_char = [&](char& c) {
    while (pos < text.size() && text[pos] == '\n') ++pos;
    if (pos >= text.size()) return false;
    c = text[pos++];
    return true;
  };
  while (true) {
    while (pos < text.size() && text[pos] == '\n') ++pos;
    if (pos + 8 > text.size()) break;
    const int count = std::stoi(text.substr(pos + 5, 3));
    pos += 8;
    Glyph g;
    bool pen_up = false;
    for (int i = 0; i < count; ++i) {
      char a = 0, b = 0;
      if (!next_char(a) || !next_char(b)) return false;
      if (i == 0) {
        g.left = a - 'R';
        g.right = b - 'R';
      } else if (a == ' ' && b == 'R') {
        pen_up = true;
      } else {
        g.points.push_back({a - 'R', b - 'R', pen_up});
        pen_up = false;
      }
    }
    glyphs.push_back(std::move(g));
  }
  return true;
}

// The futural data sets the dots of '.', ',', ':' and ';' three rows above the baseline, where
// '!' and '?' have theirs on it; lower them so a full stop sits on the line. The dots of 'i' and
// 'j' stick out one row above the capitals; lower them too, so letters never reach above the
// text's y (the greetings erase exactly the rows their text should cover).
void FixGlyphs(std::vector<Glyph>& glyphs) {
  auto glyph = [&](char c) -> Glyph& { return glyphs[static_cast<std::size_t>(c - kFirstCode)]; };
  for (char c : {'.', ',', ':', ';'}) {
    for (Point& p : glyph(c).points) p.y += 3;
  }
  for (char c : {'i', 'j'}) {
    for (Point& p : glyph(c).points) {
      if (p.y < kHersheyCapTop + 2) ++p.y;
    }
  }
}

std::string CharComment(int code) {
  if (code == '\\') return "'\\\\'";
  if (code == '\'') return "'\\''";
  return std::string("'") + static_cast<char>(code) + "'";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string input = argc > 1 ? argv[1] : "/usr/share/hershey-fonts/futural.jhf";
  const std::string output = argc > 2 ? argv[2] : "platform/graphics/stroke_font_data.cpp";

  std::vector<Glyph> glyphs;
  if (!ReadGlyphs(input, glyphs) || glyphs.size() < kLastCode - kFirstCode + 1) {
    std::cerr << "make_stroke_font: cannot read glyphs " << kFirstCode << ".." << kLastCode
              << " from " << input << "\n";
    return 1;
  }
  FixGlyphs(glyphs);

  std::ostringstream points;
  std::ostringstream index;
  int next_point = 0;
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    const Glyph& g = glyphs[static_cast<std::size_t>(code - kFirstCode)];
    const int advance = static_cast<int>(std::lround((g.right - g.left) * kHorizontalScale));
    int count = 0;
    std::string line;
    points << "    // " << code << " " << CharComment(code) << "\n";
    auto emit = [&](const std::string& item) {
      if (line.size() + item.size() > 96) {
        points << "   " << line << "\n";
        line.clear();
      }
      line += item;
      ++count;
    };
    for (std::size_t i = 0; i < g.points.size(); ++i) {
      const Point& p = g.points[i];
      if (p.pen_up && i > 0) emit(" kPenUp,");
      emit(" {" + std::to_string(MapX(p.x, g.left)) + ", " + std::to_string(MapY(p.y)) + "},");
    }
    if (!line.empty()) points << "   " << line << "\n";
    index << "      {" << advance << ", " << next_point << ", " << count << "},  // "
          << CharComment(code) << "\n";
    next_point += count;
  }

  std::ofstream out(output);
  if (!out) {
    std::cerr << "make_stroke_font: cannot write " << output << "\n";
    return 1;
  }
  out << "// Glyph table of font 9: a condensed stroked sans font made from the Hershey "
         "\"futural\"\n"
         "// glyphs. Written by tools/make_stroke_font from "
      << input.substr(input.find_last_of('/') + 1)
      << "; regenerate it rather than editing.\n"
         "//\n"
         "// The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the\n"
         "// U. S. National Bureau of Standards. The format of the font data they come from was\n"
         "// originally created by James Hurt, Cognition, Inc. See\n"
         "// platform/graphics/HERSHEY_FONTS_LICENSE.\n"
         "//\n"
         "// Units are quarter pixels at scale 1: x from the glyph's left edge, y from the "
         "capital\n"
         "// top (baseline at 180). Each glyph lists its polylines, the pen lifting at kPenUp.\n"
         "#include \"platform/graphics/stroke_font.h\"\n"
         "\n"
         "namespace tarvel {\n"
         "namespace {\n"
         "\n"
         "// clang-format off\n"
         "constexpr StrokePoint kPoints[] = {\n"
      << points.str()
      << "};\n"
         "\n"
         "// Advance, first point and point count of each glyph, from code "
      << kFirstCode << " to " << kLastCode
      << ".\n"
         "constexpr StrokeGlyph kGlyphs[kStrokeGlyphCount] = {\n"
      << index.str()
      << "};\n"
         "// clang-format on\n"
         "\n"
         "}  // namespace\n"
         "\n"
         "StrokeFont BuiltinStrokeFont() {\n"
         "  return {kGlyphs, kPoints};\n"
         "}\n"
         "\n"
         "}  // namespace tarvel\n";
  return 0;
}
