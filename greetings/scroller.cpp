// The greetings scroller: the stage without the tower, a grey band over a blue water strip, the
// texts sliding right to left across the band while the figure swims on the spot below it.
#include "greetings/greetings.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "show_calls/escape.h"
#include "stage/stage.h"
#include "stage_state/stage_fields.h"

namespace tarvel {
namespace {

// Grey over the text's box, in the fill PlayGreetings left (solid dark grey). It runs 300 px
// right of the text's new x, so a text narrower than 297 px is gone after every pass.
void EraseBar() {
  const StageState& s = Stage();
  Bar(s.PropX, 380, s.PropX + 300, 340);
}

// One frame of the swimmer. The text passes four times inside it, each pass erased straight
// away, so the text is only seen during the waits: it flickers on purpose.
void SwimmerFrame(const std::string& text) {
  SetColor(13);
  DrawManSwimming();
  DrawScrollText(text);
  EraseBar();
  DrawScrollText(text);
  Delay(5);
  EraseBar();
  DrawScrollText(text);
  EraseBar();
  DrawScrollText(text);
  EraseBar();
  SetColor(1);
  DrawManSwimming();
}

}  // namespace

void DrawScrollText(std::string text) {
  StageState& s = Stage();
  SetColor(15);
  OutTextXY(s.PropX, 340, text);
  Delay(1);
  // The second copy one pixel left thickens the thin strokes.
  s.PropX = Moved(s.PropX, -1);
  OutTextXY(s.PropX, 340, text);
  Delay(1);
  s.PropX = Moved(s.PropX, -2);
}

void ScrollGreeting(std::string text) {
  StageState& s = Stage();
  s.PropX = 640;
  // The stop test is made only after a whole stroke cycle (PropX falls by 114 per cycle), so
  // every text takes 8 cycles whatever its length.
  do {
    DrawScrollText(text);
    EraseBar();

    // The greetings' stroke: LegB starts at 11, four frames, LegA left as it is.
    s.LegB = 11;
    for (;;) {
      SwimmerFrame(text);
      if (s.LegB == 14) break;
      s.LegB = Counted(s.LegB, 1);
    }

    DrawScrollText(text);
    EraseBar();

    s.LegA = 5;
    for (;;) {
      s.LegB = Counted(s.LegB, -1);
      SwimmerFrame(text);
      if (s.LegA == 9) break;
      s.LegA = Counted(s.LegA, 1);
    }

    CheckEscape();
  } while (!(s.PropX < -184));
}

void PlayGreetings() {
  StageState& s = Stage();
  // ManY and LegA are not set: the swimmer keeps the height (420) and stroke phase (9) that the
  // previous scene's swim left.
  s.ManX = 300;
  s.Aux = 155;
  DrawBackdrop();
  DrawDayLabel("X");
  SetTextStyle(EuroFont, HorizDir, 1);

  // Water strip over the pool; its corners are given right to left, and it is clipped at x 639.
  SetFillStyle(SolidFill, 1);
  Bar(659, 388, 0, 468);
  // The text band. This fill stays set: every erase bar of the scroller paints with it.
  SetFillStyle(SolidFill, 8);
  Bar(0, 380, 639, 340);

  for (const char* text : GreetingList) ScrollGreeting(text);
}

}  // namespace tarvel
