// Screen spans through the composer into the flash analyser.
#include "record/flash_watch.h"

#include "platform/graphics/graphics.h"

namespace tarvel {

void FlashWatch::OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view) {
  composer_.Span(begin_ms, end_ms, FramePixels(), FrameRowVersions(), GetBkColor(), analyser_);
}

void FlashWatch::OnFinish() {
  // The refresh under way is drawn out from the last screen, as the window would show it.
  composer_.Finish(FramePixels(), FrameRowVersions(), GetBkColor(), analyser_);
  analyser_.Finish();
}

}  // namespace tarvel
