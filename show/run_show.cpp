// RunShow: the whole show in order, with the pauses and escape checks between the scenes.
#include <cstdint>

#include "days/days.h"
#include "platform/graphics/graphics.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"
#include "show/escape.h"
#include "show/scene_table.h"
#include "show/show.h"
#include "stage/stage_state.h"
#include "titles/titles.h"

namespace tarvel {

void PlayScene(const Scene& scene) {
  Run& run = CurrentRun();
  run.BeginScene(scene.name);
  scene.play();
  run.EndScene(scene.order, DescribeStage(Stage()));
}

void RunShow() {
  StartMusic();
  StartGraphics();
  for (const Scene& scene : ShowScenes()) {
    PlayScene(scene);
    if (scene.pause_ms > 0) Delay(scene.pause_ms);
    if (scene.check_after) CheckEscape();
  }
  FlashScreen();
  SetBkColor(0);
  Delay(300);
  CloseGraph();
  WriteLn("Bye, bye !");
  StopMusic();
  Halt(0);
}

}  // namespace tarvel
