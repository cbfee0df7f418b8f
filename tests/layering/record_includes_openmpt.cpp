// The recorder decoding modules itself: libopenmpt is linked by music/ only.
#include <libopenmpt/libopenmpt.h>

int LayeringProbe() {
  return 0;
}
