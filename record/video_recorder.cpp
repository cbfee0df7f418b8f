// Frames and sound for the video file, stepped by the run's screen spans and execs.
#include "record/video_recorder.h"

#include <cstdio>

#include "platform/graphics/graphics.h"

namespace tarvel {

VideoRecorder::VideoRecorder(std::string path, int fps, std::unique_ptr<VideoEncoder> encoder,
                             ShowTimeSound& sound, std::unique_ptr<ProgressBar> progress)
    : path_(std::move(path)),
      fps_(fps),
      encoder_(std::move(encoder)),
      sound_source_(sound),
      progress_(std::move(progress)),
      converter_(encoder_->picture_format(), encoder_->scale()) {}

void VideoRecorder::OnEvent(std::uint64_t t_ms, std::string_view event, std::string_view,
                            std::string_view) {
  // An exec may start or stop the music: the sound up to now is taken before it does.
  if (event == "exec") SoundUntil(t_ms);
}

void VideoRecorder::OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view) {
  if (!encoder_) return;
  if (!encoder_->begun()) Begin();
  const std::uint64_t count = FirstFrameAt(end_ms, fps_) - FirstFrameAt(begin_ms, fps_);
  if (count > 0 && encoder_) {
    if (FrameGeneration() != generation_) {
      const std::span<const PicturePlane> planes = encoder_->Picture();
      if (planes.empty()) return Fail("out of memory");
      converter_.Convert(FramePixels(), DisplayedPalette(), planes);
      generation_ = FrameGeneration();
    }
    std::string why;
    if (!encoder_->AddFrames(count, why)) return Fail(why);
  }
  // Nothing changes the music before the next exec, which comes after this span.
  SoundUntil(end_ms);
  if (progress_) progress_->Update(end_ms);
}

void VideoRecorder::OnFinish() {
  if (progress_) progress_->Clear();
  if (!encoder_) return;
  if (!encoder_->begun()) Begin();  // a run that ended before its first frame
  std::string why;
  if (encoder_ && !encoder_->Finish(why)) return Fail(why);
  encoder_.reset();
}

void VideoRecorder::Begin() {
  // The audio stream is there when the music plays at the first frame; the show starts it
  // before it opens the screen.
  with_sound_ = sound_source_.playing();
  std::string why;
  if (!encoder_->Begin(with_sound_, why)) Fail(why);
}

void VideoRecorder::SoundUntil(std::uint64_t t_ms) {
  if (!encoder_ || !with_sound_ || t_ms <= sound_until_ms_) return;
  sound_.clear();
  sound_source_.RenderShowTime(sound_until_ms_, t_ms, sound_);
  sound_until_ms_ = t_ms;
  std::string why;
  if (!encoder_->AddAudio(sound_, why)) Fail(why);
}

void VideoRecorder::Fail(const std::string& why) {
  if (progress_) progress_->Clear();
  encoder_.reset();  // removes the partial file
  failed_ = true;
  std::fprintf(stderr, "tarvel: recording %s failed: %s; the file was removed\n", path_.c_str(),
               why.c_str());
  std::fflush(stderr);
}

}  // namespace tarvel
