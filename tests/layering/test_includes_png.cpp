// A display test reading a PNG itself: libpng is linked by the recorder and its tests only.
#include <png.h>

int LayeringProbe() {
  return 0;
}
