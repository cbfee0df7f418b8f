// Screen captures: a new heap block holding a rectangle of the screen becomes the SavedImage.
#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "stage/stage.h"

namespace tarvel {

// The block held before is never read again and, like every heap block of the run, never
// released.
void CaptureImage(int x1, int y1, int x2, int y2) {
  const std::uint32_t n = ImageSize(x1, y1, x2, y2);
  void* buffer = GetMem(n);
  Stage().SavedImage = buffer;
  GetImage(x1, y1, x2, y2, buffer);
}

}  // namespace tarvel
