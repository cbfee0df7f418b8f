// A scene that reaches below the seam for a machine of today's world.
#include "machines/window/window_machine.h"

int LayeringProbe() {
  return 0;
}
