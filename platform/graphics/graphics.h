// Graphics services: an indexed 640x480 16-colour framebuffer with the drawing state the scenes
// rely on (colour, fill, line and text style, background colour), the primitives, both fonts and
// screen images. Pure code: no window, no clock, no I/O. Whatever shows the framebuffer (a window,
// a recorder) reads it through FramePixels() and GetBkColor().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarvel {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr std::size_t kScreenPixels = std::size_t{kScreenWidth} * kScreenHeight;

// Driver and mode of the one screen this library knows.
inline constexpr int VGA = 9;
inline constexpr int VGAHi = 2;

// Line styles and widths.
inline constexpr int SolidLn = 0;
inline constexpr int DashedLn = 3;
inline constexpr int NormWidth = 1;
inline constexpr int ThickWidth = 3;

// Fill patterns (8x8, aligned to the screen).
inline constexpr int EmptyFill = 0;
inline constexpr int SolidFill = 1;
inline constexpr int LtBkSlashFill = 6;
inline constexpr int InterleaveFill = 9;

// Fonts and text direction.
inline constexpr int DefaultFont = 0;
inline constexpr int EuroFont = 9;
inline constexpr int HorizDir = 0;

// PutImage operations.
inline constexpr int NormalPut = 0;

// Graphics results. Our own numbering; GraphErrorMsg gives the text.
inline constexpr int grOk = 0;
inline constexpr int grNoInitGraph = -1;
inline constexpr int grNotDetected = -2;
inline constexpr int grInvalidDriver = -3;
inline constexpr int grInvalidMode = -4;
inline constexpr int grInvalidFont = -5;
inline constexpr int grError = -6;

// --- Registration and mode -------------------------------------------------------------------

// The embedded driver description and stroked font, in our blob format (see blob.h).
std::span<const std::uint8_t> EgaVgaDriverBlob();
std::span<const std::uint8_t> EuroFontBlob();

// Validate a blob and make it available. Return a non-negative handle, or a negative result
// (also kept for GraphResult) when the blob is corrupt.
int RegisterGraphDriver(std::span<const std::uint8_t> blob);
int RegisterGraphFont(std::span<const std::uint8_t> blob);

// The result of the last operation that sets one; reading it resets it to grOk.
int GraphResult();
std::string GraphErrorMsg(int result);

// Opens the screen through the installed ScreenHooks. On success: all pixels 0, colour 15,
// SolidFill in 15, solid 1-pixel lines, font 0 size 1, black background. On failure graphics
// stays closed and the first drawing call ends the program.
void InitGraph(int driver, int mode, std::string_view path);
void CloseGraph();
bool GraphicsIsOpen();

// --- Drawing state ---------------------------------------------------------------------------

void ClearDevice();
void SetBkColor(int colour);
int GetBkColor();
void SetColor(int colour);
int GetColor();
void SetLineStyle(int style, unsigned pattern, int thickness);
void SetFillStyle(int pattern, int colour);
void SetTextStyle(int font, int direction, int size);

// --- Primitives ------------------------------------------------------------------------------
// All clip at the screen edges for any coordinates in the signed 16-bit range.

void PutPixel(int x, int y, int colour);
int GetPixel(int x, int y);
void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void Circle(int x, int y, int radius);
void Bar(int x1, int y1, int x2, int y2);
void FillEllipse(int x, int y, int rx, int ry);
void FloodFill(int x, int y, int border);

// Text at (x, y), its top-left corner, in the current colour, font and size.
void OutTextXY(int x, int y, std::string_view text);
// Horizontal extent in pixels of the text in the current font and size.
int TextWidth(std::string_view text);

// --- Images ----------------------------------------------------------------------------------

std::uint32_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, void* buffer);
void PutImage(int x, int y, const void* buffer, int op);

// --- Reading the screen (for machines, recorders and tests) -----------------------------------
//
// What changed is told by one mechanism, the rows' versions: writes are numbered, and every
// drawing primitive marks each row it writes (or may write) with a new number
// (detail::MarkRows, or detail::PlotChecked for a pixel). A row whose version stays holds the
// pixels it held. Everything else is made from that: a row's key (its version and the background
// colour: what a displayed row shows), and the screen's generation (the latest write's number and
// the background colour). A primitive that writes pixels without marking their rows is a fault.

// Row-major framebuffer indices, kScreenPixels bytes.
const std::uint8_t* FramePixels();
// Per row of the screen (kScreenHeight of them), the number of the last write to it: a row whose
// value is the one seen before holds the pixels it held then.
const std::uint64_t* FrameRowVersions();
// What a row shows, drawn from a framebuffer row of that version on that background colour: a key
// seen before means the same displayed pixels.
constexpr std::uint64_t RowKey(std::uint64_t version, int bk_colour) {
  return version * 16 + static_cast<std::uint64_t>(bk_colour & 0x0F);
}
// The screen's key: changes whenever a pixel or the background colour does (RowKey of the latest
// write's number); lets recorders reuse work.
std::uint64_t FrameGeneration();

struct Rgb {
  std::uint8_t r, g, b;
};
// The colour that index k shows, before the background substitution for index 0.
Rgb PaletteColor(int k);
// The colour that index k shows on the screen now (index 0 shows the background colour).
Rgb DisplayedColor(int k);
using ScreenPalette = std::array<Rgb, 16>;
// The two palettes, for the two kinds of pixels. Framebuffer indices go through
// PaletteWithBackground (DisplayedColor of every index: 0 shows the background colour as it
// stands now). Displayed indices, whose 0 was already replaced by the background colour of their
// time (display/), go through PaletteWithoutBackground (PaletteColor of every index).
ScreenPalette PaletteWithBackground();
ScreenPalette PaletteWithoutBackground();

// --- Seams -----------------------------------------------------------------------------------

// The machine the graphics services draw for. OpenScreen returns false when no screen can be
// opened (the machine says why on standard error).
class ScreenHooks {
 public:
  virtual ~ScreenHooks() = default;
  virtual bool OpenScreen() = 0;
  virtual void CloseScreen() = 0;
};
void SetScreenHooks(ScreenHooks* hooks);

// Called with the message when a drawing call arrives while graphics is closed. Must not return.
using GraphicsFailureHandler = void (*)(std::string_view message);
void SetGraphicsFailureHandler(GraphicsFailureHandler handler);

// Back to the state at program start: closed, nothing registered, all pixels 0. For tests.
void ResetGraphics();

}  // namespace tarvel
