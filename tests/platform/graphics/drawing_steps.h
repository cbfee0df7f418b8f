// Every kind of drawing the graphics services do, one step each, for the tests of what the
// services keep about the screen as it changes (the trace's hash, the rows' versions). Each draws
// from low on the screen upwards, or only above its starting point, so a drawing that marked only
// where it started, or its centre, would leave rows above it unmarked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/graphics.h"

namespace tarvel::testing {

struct DrawingStep {
  const char* what;
  std::function<void()> draw;
};

// Draws a bar first, whose image some steps put down again, and registers the stroked font; the
// screen must be open.
inline std::vector<DrawingStep> EveryKindOfDrawing() {
  RegisterGraphFont(EuroFontBlob());
  SetColor(14);
  Bar(20, 20, 60, 60);
  auto image = std::make_shared<std::vector<std::uint8_t>>(ImageSize(20, 20, 60, 60));
  GetImage(20, 20, 60, 60, image->data());
  return {
      {"a pixel", [] { PutPixel(5, 470, 3); }},
      {"a line walked upwards", [] { Line(600, 479, 10, 300); }},
      {"a steep line walked upwards", [] { Line(300, 479, 310, 200); }},
      {"a line from off the screen", [] { Line(-500, 900, 200, 250); }},
      {"a thick dashed line",
       [] {
         SetLineStyle(DashedLn, 0, ThickWidth);
         Line(630, 470, 400, 180);
         SetLineStyle(0, 0, NormWidth);
       }},
      {"a rectangle", [] { Rectangle(500, 460, 520, 150); }},
      {"a circle on the screen", [] { Circle(320, 400, 70); }},
      {"a circle over the edge", [] { Circle(100, 470, 90); }},
      {"a bar", [] { Bar(100, 440, 200, 410); }},
      {"a patterned bar",
       [] {
         SetFillStyle(LtBkSlashFill, 5);
         Bar(220, 470, 260, 330);
       }},
      {"an ellipse", [] { FillEllipse(420, 440, 40, 90); }},
      {"a flood fill", [] { FloodFill(320, 400, 14); }},
      {"text", [] { OutTextXY(10, 430, "Bye, bye !"); }},
      {"large text",
       [] {
         SetTextStyle(DefaultFont, HorizDir, 4);
         OutTextXY(300, 440, "Xy");
       }},
      {"stroked text",
       [] {
         SetTextStyle(EuroFont, HorizDir, 3);
         OutTextXY(40, 400, "Dive");
       }},
      {"an image", [image] { PutImage(560, 430, image->data(), NormalPut); }},
      {"an image partly off the top", [image] { PutImage(150, -20, image->data(), NormalPut); }},
      {"the background colour alone", [] { SetBkColor(4); }},
      {"nothing", [] {}},
      {"the screen cleared", [] { ClearDevice(); }},
  };
}

}  // namespace tarvel::testing
