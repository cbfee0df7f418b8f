// The graphics services reaching up into show control.
#include "show/escape.h"

int LayeringProbe() {
  return 0;
}
