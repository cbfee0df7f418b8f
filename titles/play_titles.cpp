// PlayTitles: the four title cards (logo, title, code credit, music credit) on a dark grey screen.
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "show_calls/escape.h"
#include "stage_state/stage_fields.h"
#include "stage_state/stage_state.h"
#include "titles/titles.h"

namespace tarvel {
namespace {

// The logo is drawn three times at the same place, each pass covering the last stroke for
// stroke; only the white one stays.
void PlayLogoCard() {
  FlashScreen();
  for (int colour : {4, 3, 15}) {
    SetColor(colour);
    Delay(100);
    SetTextStyle(EuroFont, HorizDir, 8);
    OutTextXY(110, 80, "OrKaNu");
  }
  SetColor(14);
  Delay(100);
  SetTextStyle(EuroFont, HorizDir, 5);
  OutTextXY(175, 250, "presents:");
  Delay(5000);
  CheckEscape();
}

// Three layers of both lines, light blue on top; the offsets leave a yellow and a cyan edge
// towards the upper right of each letter.
void PlayTitleCard() {
  FlashScreen();
  SetTextStyle(EuroFont, HorizDir, 8);
  SetColor(3);
  OutTextXY(128, 49, "Tarvel");
  OutTextXY(18, 209, "kesmorinda");
  SetColor(14);
  OutTextXY(125, 50, "Tarvel");
  OutTextXY(15, 210, "kesmorinda");
  SetColor(9);
  OutTextXY(124, 51, "Tarvel");
  OutTextXY(14, 211, "kesmorinda");
  Delay(4000);
  CheckEscape();
}

// The credit glides in from beyond the top-left corner, 1 pixel right per frame and 1 down every
// second frame. Size is an 8-bit counter raised before each frame and tested after it, so the
// frames are 1 to 255 and the counter never has to pass 255. The two texts stand 1 pixel apart
// diagonally: the overlap thickens the letters and the colon comes from the second text alone.
void PlayCodeCard() {
  StageState& s = Stage();
  FlashScreen();
  SetTextStyle(EuroFont, HorizDir, 6);
  s.Size = 0;
  do {
    s.Size = Counted(s.Size, 1);
    SetColor(4);
    OutTextXY(s.Size - 121, s.Size / 2 - 61, "CodE");
    OutTextXY(s.Size - 120, s.Size / 2 - 60, "CodE:");
    Delay(6);
    SetColor(8);
    OutTextXY(s.Size - 121, s.Size / 2 - 61, "CodE");
    OutTextXY(s.Size - 120, s.Size / 2 - 60, "CodE:");
  } while (s.Size != 255);
  SetColor(12);
  OutTextXY(134, 66, "CodE");
  OutTextXY(135, 67, "CodE:");
  ZoomSignature();
  CheckEscape();
}

// The credit slides in from the right. Aux is lowered before each frame, so the first frame
// stands at Aux = 359 (x = 494) and the last at Aux = 0: 360 frames.
void PlayMusicCard() {
  StageState& s = Stage();
  FlashScreen();
  SetTextStyle(EuroFont, HorizDir, 6);
  s.Aux = 360;
  do {
    s.Aux = Moved(s.Aux, -1);
    SetColor(1);
    OutTextXY(s.Aux + 135, 67, "MusiC");
    OutTextXY(s.Aux + 136, 68, "MusiC:");
    Delay(4);
    SetColor(8);
    OutTextXY(s.Aux + 135, 67, "MusiC");
    OutTextXY(s.Aux + 136, 68, "MusiC:");
  } while (s.Aux != 0);
  SetColor(9);
  OutTextXY(135, 67, "MusiC");
  OutTextXY(136, 68, "MusiC:");
  ZoomSignature();
  // No escape check of its own: RunShow makes one straight after the titles.
}

}  // namespace

void PlayTitles() {
  PlayLogoCard();
  PlayTitleCard();
  PlayCodeCard();
  PlayMusicCard();
}

}  // namespace tarvel
