// What a scene may include: the show's world, the escape check and the stage.
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "show_calls/escape.h"
#include "stage/stage.h"
#include "stage_state/stage_fields.h"
#include "stage_state/stage_state.h"

int LayeringProbe() {
  return tarvel::kScreenWidth;
}
