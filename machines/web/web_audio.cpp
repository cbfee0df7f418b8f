// The WebAudio device. The callback and the show share one thread, so the source is a plain
// pointer; the player's hand-off stays lock-free all the same.
#include "machines/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>

extern "C" {
int tarvel_audio_open();
void tarvel_audio_close();
}

namespace tarvel {
namespace {

AudioSource* g_source = nullptr;

}  // namespace

bool WebAudioOutput::Open(AudioSource& source, std::string& why) {
  if (open_) return true;
  if (tarvel_audio_open() == 0) {
    why = "the page has no sound";
    return false;
  }
  shaped_.Attach(&source);
  g_source = &shaped_;
  open_ = true;
  return true;
}

void WebAudioOutput::Close() {
  if (!open_) return;
  open_ = false;
  g_source = nullptr;
  shaped_.Attach(nullptr);
  tarvel_audio_close();
}

}  // namespace tarvel

extern "C" EMSCRIPTEN_KEEPALIVE void tarvel_pull_audio(float* stereo, int frames) {
  const auto n = static_cast<std::size_t>(std::max(frames, 0));
  if (tarvel::g_source != nullptr) {
    tarvel::g_source->Pull(stereo, n);
  } else {
    std::fill(stereo, stereo + 2 * n, 0.0f);
  }
}
