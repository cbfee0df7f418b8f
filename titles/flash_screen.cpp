// FlashScreen: clears the screen and flashes it dark grey, black and white, ending on dark grey.
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "titles/titles.h"

namespace tarvel {

// Only the background colour changes: every pixel is index 0 after the clear, so the whole screen
// shows each colour at once. No drawing colour, fill, line or text setting is touched.
void FlashScreen() {
  ClearDevice();
  SetBkColor(8);
  Delay(10);
  SetBkColor(0);
  Delay(10);
  SetBkColor(15);
  Delay(10);
  SetBkColor(8);
}

}  // namespace tarvel
