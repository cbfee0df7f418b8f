// The graphics services reaching up into show control.
#include "show_calls/escape.h"

int LayeringProbe() {
  return 0;
}
