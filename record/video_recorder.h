// The video recorder: an observer of the run that turns its screen spans into frames at a
// constant rate and the music into sound in step with show time. Frame k shows what the screen
// showed at show time k / fps, by the raster-scan rule or by the frame rule.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "display/display_rule.h"
#include "display/flash_reducer.h"
#include "display/frame_rule.h"
#include "display/scan_composer.h"
#include "platform/runtime/audio.h"
#include "platform/runtime/run.h"
#include "player/chapters.h"
#include "record/output_file.h"
#include "record/progress_bar.h"
#include "record/video_encoder.h"
#include "record/video_picture.h"

namespace tarvel {

// The span of show time a recording holds: from start_ms, to end_ms (0: to the show's end).
struct VideoClip {
  std::uint64_t start_ms = 0;
  std::uint64_t end_ms = 0;
};

// The first frame of a clip from start_ms: the first frame at or after it, and by the raster
// scan the first whose refresh the beam begins at or after it (the rows before start_ms of a
// refresh under way were drawn by a screen the clip never sees). 0 for the whole show.
std::uint64_t FirstClipFrame(std::uint64_t start_ms, int fps, DisplayRule rule);
// The chapters as the container of a recording of the clip lists them: each clipped to the
// clip (show_end_ms where it has no end), in ms from the clip's first frame; those outside it
// left out.
std::vector<VideoChapter> ClipChapters(std::span<const Chapter> chapters, const VideoClip& clip,
                                       std::uint64_t show_end_ms, int fps, DisplayRule rule);

class VideoRecorder : public RunObserver, private RefreshSink {
 public:
  // The encoder writes into file, which is put in place when the run finishes and the recording
  // is complete; path names it in messages. Sound is taken from sound, offline, when it plays at
  // the first frame. progress may be null. A clip's run begins at clip.start_ms (Run::ReplayTo)
  // and, with an end, stops there (Run::EndAt): its frames are the whole recording's from
  // FirstClipFrame on, and by the raster scan those whose refresh the beam finished by the end;
  // its sound is the whole recording's from the first frame's time (sample for sample) to the end.
  // By the raster scan, holds (display/flash_reducer.h; not owned) are held through.
  VideoRecorder(std::string path, int fps, DisplayRule rule, std::unique_ptr<VideoEncoder> encoder,
                std::unique_ptr<OutputFile> file, ShowTimeSound& sound,
                std::unique_ptr<ProgressBar> progress, VideoClip clip = {},
                std::span<const RefreshSpan> holds = {});

  void OnEvent(std::uint64_t t_ms, std::string_view event, std::string_view arg,
               std::string_view scene) override;
  void OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view scene) override;
  void OnFinish() override;

  // True once writing failed: the reason was reported (one line) and nothing was left of the
  // recording. Not when a signal that ends the show cut it short, nor when the run ended before
  // the first frame (no recording is made then, and that is said in one line).
  bool failed() const { return failed_; }

 private:
  void Begin();
  void FrameRuleSpan(std::uint64_t end_ms);
  // The scan rule: frame k shows refresh k * 60 / fps (rounded down), the one the beam draws
  // during the period that holds k / fps.
  void OnRefreshes(std::uint64_t first, std::uint64_t count, ComposedScreen& picture) override;
  std::uint64_t FirstFrameOfRefresh(std::uint64_t refresh) const;
  // Writes up to count more frames of the picture last converted.
  void WriteFrames(std::uint64_t count);
  void SoundUntil(std::uint64_t t_ms);
  void Fail(const std::string& why);
  // Gives up a recording that has nothing in it, without a failure: one line, and no file.
  void NotMade(const char* why);
  // Writes the screen into the encoder's next picture; false once failed.
  bool ConvertPicture(const std::uint8_t* pixels, const std::uint64_t* rows,
                      const ScreenPalette& palette);

  std::string path_;
  int fps_;
  DisplayRule rule_;
  std::unique_ptr<VideoEncoder> encoder_;  // null once finished or failed
  std::unique_ptr<OutputFile> file_;       // likewise
  ShowTimeSound& sound_source_;
  std::unique_ptr<ProgressBar> progress_;
  // One for each of the encoder's pictures, each knowing what its picture holds.
  std::vector<PictureConverter> converters_;
  bool with_sound_ = false;
  std::uint64_t generation_ = ~std::uint64_t{0};  // of the screen last converted; none yet
  ScanComposer composer_;
  FlashReducer reducer_;  // between the composer and the frames
  VideoClip clip_;
  std::uint64_t first_frame_ = 0;     // the recording's frame 0 is the show's frame first_frame_
  std::uint64_t span_end_ms_ = 0;     // of the last span: no frame at or after it is written yet
  std::uint64_t frames_written_ = 0;  // show frames first_frame_ .. frames_written_ - 1
  std::uint64_t frames_owed_ = 0;     // frames of the last refresh past span_end_ms_
  std::uint64_t sound_until_ = 0;     // the audio frame of show time the sound has reached
  std::vector<float> sound_;
  bool failed_ = false;
};

}  // namespace tarvel
