// The backdrop every day plays on: background flash, sky, sun, clouds, "DAY:", grass, pool; and
// the day label beside "DAY:".
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "stage/stage.h"

namespace tarvel {
namespace {

struct Cloud {
  int x, y, rx, ry;
};

// Drawn in this order; later clouds cover earlier ones.
constexpr Cloud kClouds[] = {
    {440, 250, 20, 35}, {475, 240, 40, 44}, {510, 250, 30, 40},
    {530, 250, 20, 30}, {545, 235, 40, 39}, {600, 255, 35, 45},
};

}  // namespace

void DrawBackdrop() {
  const StageState& s = Stage();

  ClearDevice();

  // Every pixel is index 0 now, so each background colour floods the whole screen in turn.
  // Colour 15 is never shown.
  for (std::uint8_t colour = 0; colour <= 14; ++colour) {
    SetBkColor(colour);
    Delay(5);
  }
  SetBkColor(9);

  // Sun: the grey ring bounds the yellow fill, seeded 10 px right of and below the centre.
  SetColor(7);
  Circle(s.Aux, 60, 40);
  SetFillStyle(InterleaveFill, 14);
  FloodFill(s.Aux + 10, 70, 7);

  SetColor(15);
  SetFillStyle(SolidFill, 15);
  for (const Cloud& c : kClouds) FillEllipse(c.x, c.y, c.rx, c.ry);

  // The shadow goes in index 0, so on the white clouds it shows as the sky's light blue.
  SetTextStyle(EuroFont, HorizDir, 4);
  SetColor(0);
  OutTextXY(453, 212, "DAY:");
  SetColor(4);
  OutTextXY(450, 210, "DAY:");

  SetFillStyle(SolidFill, 2);
  Bar(0, 379, 639, 479);

  // Bottom edge first and thick, top edge thin; the gaps between the dashes stay grass green.
  SetColor(10);
  SetLineStyle(DashedLn, 0, ThickWidth);
  Line(0, 479, 639, 479);
  SetLineStyle(DashedLn, 0, NormWidth);
  Line(0, 379, 639, 379);
  SetLineStyle(SolidLn, 0, NormWidth);

  // The outline takes the current colour, still light green: that is the pool's rim.
  SetFillStyle(LtBkSlashFill, 1);
  FillEllipse(500, 428, 130, 40);
}

// Red, one size up from "DAY:", on the clouds to its right.
void DrawDayLabel(std::string_view label) {
  SetTextStyle(EuroFont, HorizDir, 5);
  SetColor(4);
  OutTextXY(580, 206, label);
}

}  // namespace tarvel
