// Day 0: the labelled tour of the stage, in Polish and English, with the figure walking in and out.
#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "stage/stage.h"
#include "stage_state/stage_fields.h"

namespace tarvel {

void PlayDay0() {
  StageState& s = Stage();

  s.Aux = 50;
  DrawBackdrop();
  DrawDayLabel("0");

  s.Size = 30;
  s.Step = 1;
  s.ManY = 400;
  s.ManX = -30;
  s.PropX = 230;
  s.PropY = 370;
  DrawTowerFilled();

  // Size 0 of the bitmapped font is the same 8x8 cell as size 1.
  SetTextStyle(DefaultFont, HorizDir, 0);

  // The information box. The heading is in code page 437, the font's own character set:
  // byte 0xA2 is the "o" with an acute accent.
  SetColor(12);
  OutTextXY(450, 20, "Informacje dla lamer\xA2w");
  OutTextXY(450, 30, "Information for lame");
  Rectangle(445, 15, 630, 40);

  SetColor(15);
  OutTextXY(230, 180, "<- NIEBO ->");
  OutTextXY(230, 190, "<- SKY ->");
  OutTextXY(93, 50, "<- SLONCE");
  OutTextXY(93, 60, "<- SUN");
  OutTextXY(246, 410, "TRAMPOLINA");
  OutTextXY(236, 420, "DIVING-BOARD");
  OutTextXY(150, 440, "<- TRAWA ->");
  OutTextXY(150, 450, "<- GRASS ->");
  OutTextXY(500, 420, "BASEN");
  OutTextXY(450, 430, "SWIMMING POOL");
  OutTextXY(350, 220, "CHMURA ->");
  OutTextXY(350, 230, "CLOUD ->");
  Delay(1000);

  // Walk in along the front of the grass.
  do {
    WalkRightOnGrass();
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 10);

  SetColor(13);
  DrawManStanding();
  SetColor(15);
  OutTextXY(125, 405, "<- LUDZIK");
  OutTextXY(125, 415, "<- MAN");
  Delay(6500);
  SetColor(2);
  DrawManStanding();

  // One step up, then out to the left, 15 px higher than it came in.
  ClimbUpOnGrass();
  s.Step = 1;
  do {
    WalkLeftOnGrass();
    s.Step = Counted(s.Step, 1);
  } while (s.Step != 10);
}

}  // namespace tarvel
