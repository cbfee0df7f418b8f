// What a scene may include: the show's world and the escape check.
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "show_calls/escape.h"
#include "stage/stage.h"

int LayeringProbe() {
  return tarvel::kScreenWidth;
}
