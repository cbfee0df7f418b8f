// Sound in the browser: WebAudio at kAudioRate, fed by a ScriptProcessorNode whose callback runs
// on the page's own thread and pulls from the source through tarvel_pull_audio. The page makes
// the AudioContext when it is clicked (browsers allow sound only after a click or a key); without
// one the device does not open.
#pragma once

#include <string>

#include "platform/runtime/audio.h"

namespace tarvel {

class WebAudioOutput final : public AudioOutput {
 public:
  ~WebAudioOutput() override { Close(); }
  bool Open(AudioSource& source, std::string& why) override;
  void Close() override;

 private:
  bool open_ = false;
};

}  // namespace tarvel

// The page's audio callback: frames of interleaved stereo floats from the open source, or
// silence.
extern "C" void tarvel_pull_audio(float* stereo, int frames);
