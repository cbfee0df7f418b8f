// RunShow: the whole show in order, with the pauses and escape checks between the scenes.
#include "show/run_show.h"

#include "platform/graphics/graphics.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"
#include "show/scene_table.h"
#include "show/start_graphics.h"
#include "show_calls/escape.h"
#include "show_calls/music.h"
#include "stage_state/stage_state.h"
#include "titles/titles.h"

namespace tarvel {
namespace {

// Plays one scene, reporting its start and end (with the StageState it leaves) to the run.
void PlayScene(const Scene& scene) {
  Run& run = CurrentRun();
  run.BeginScene(scene.name);
  scene.play();
  run.EndScene(scene.order, DescribeStage(Stage()));
}

}  // namespace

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

void ResetShowWorld() {
  ResetGraphics();
  ResetStage();
}

}  // namespace tarvel
