// The escape check: the only place the show reads the keyboard.
#include "show_calls/escape.h"

#include "platform/graphics/graphics.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"
#include "show_calls/music.h"
#include "stage_state/stage_state.h"

namespace tarvel {

void CheckEscape() {
  if (!KeyPressed()) {
    CurrentRun().Event("check", "-");
    return;
  }
  // Every code read is kept in LastKey before it is compared; a two-code key takes two checks.
  Stage().LastKey = ReadKey();
  CurrentRun().Event("check", std::to_string(Stage().LastKey));
  if (Stage().LastKey != 27) return;
  CloseGraph();
  GotoXY(3, 2);
  WriteLn("ESC ?  You are morons !!!");
  StopMusic();
  Halt(1);
}

}  // namespace tarvel
