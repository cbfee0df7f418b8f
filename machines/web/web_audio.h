// Sound in the browser: WebAudio at kAudioRate, fed by a ScriptProcessorNode whose callback runs
// on the page's own thread and pulls from the source through tarvel_pull_audio. The page makes
// the AudioContext when it is clicked (browsers allow sound only after a click or a key); without
// one the device does not open.
#pragma once

#include <string>

#include "platform/runtime/audio.h"
#include "player/shaped_sound.h"

namespace tarvel {

class WebAudioOutput final : public AudioOutput {
 public:
  ~WebAudioOutput() override { Close(); }
  bool Open(AudioSource& source, std::string& why) override;
  void Close() override;
  // The controls' pause, speed and volume of what plays (player/shaped_sound.h).
  ShapedSound& shaping() { return shaped_; }

 private:
  bool open_ = false;
  ShapedSound shaped_;
};

}  // namespace tarvel

// The page's audio callback: frames of interleaved stereo floats from the open source as the
// controls shape it, or silence.
extern "C" void tarvel_pull_audio(float* stereo, int frames);
