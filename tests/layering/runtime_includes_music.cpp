// The runtime naming the concrete music player instead of the programs table.
#include "music/resident_player.h"

int LayeringProbe() {
  return 0;
}
