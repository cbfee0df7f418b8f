// The video recorder: an observer of the run that turns its screen spans into frames at a
// constant rate and the music into sound in step with show time. Frame k shows the screen at show
// time k / fps by the frame rule (display/frame_rule.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/frame_rule.h"
#include "platform/runtime/audio.h"
#include "platform/runtime/run.h"
#include "record/progress_bar.h"
#include "record/video_encoder.h"
#include "record/video_picture.h"

namespace tarvel {

class VideoRecorder : public RunObserver {
 public:
  // Sound is taken from sound, offline, when it plays at the first frame. progress may be null.
  VideoRecorder(std::string path, int fps, std::unique_ptr<VideoEncoder> encoder,
                ShowTimeSound& sound, std::unique_ptr<ProgressBar> progress);

  void OnEvent(std::uint64_t t_ms, std::string_view event, std::string_view arg,
               std::string_view scene) override;
  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view scene) override;
  void OnFinish() override;

  // True once writing failed: the reason was reported and the file removed.
  bool failed() const { return failed_; }

 private:
  void Begin();
  void SoundUntil(std::uint64_t t_ms);
  void Fail(const std::string& why);

  std::string path_;
  int fps_;
  std::unique_ptr<VideoEncoder> encoder_;  // null once finished or failed
  ShowTimeSound& sound_source_;
  std::unique_ptr<ProgressBar> progress_;
  PictureConverter converter_;
  bool with_sound_ = false;
  std::uint64_t generation_ = ~std::uint64_t{0};  // of the screen last converted; none yet
  std::uint64_t sound_until_ms_ = 0;
  std::vector<float> sound_;
  bool failed_ = false;
};

}  // namespace tarvel
