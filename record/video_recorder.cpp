// Frames and sound for the video file, stepped by the run's screen spans and execs.
#include "record/video_recorder.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/graphics/graphics.h"
#include "platform/runtime/printable.h"

namespace tarvel {
namespace {

// The show time of frame k, in ms (rounded down).
std::uint64_t FrameTimeMs(std::uint64_t k, int fps) {
  return k * 1000 / static_cast<std::uint64_t>(fps);
}

}  // namespace

std::uint64_t FirstClipFrame(std::uint64_t start_ms, int fps, DisplayRule rule) {
  std::uint64_t k = FirstFrameAt(start_ms, fps);
  if (rule == DisplayRule::kScan) {
    // Frame k shows refresh k * 60 / fps, which the beam begins at refresh * 1000 / 60 ms.
    while (k * kRefreshHz / static_cast<std::uint64_t>(fps) * 1000 < start_ms * kRefreshHz) ++k;
  }
  return k;
}

std::vector<VideoChapter> ClipChapters(std::span<const Chapter> chapters, const VideoClip& clip,
                                       std::uint64_t show_end_ms, int fps, DisplayRule rule) {
  const std::uint64_t origin = FrameTimeMs(FirstClipFrame(clip.start_ms, fps, rule), fps);
  const std::uint64_t end = clip.end_ms != 0 ? std::min(clip.end_ms, show_end_ms) : show_end_ms;
  std::vector<VideoChapter> out;
  for (const Chapter& c : chapters) {
    const std::uint64_t from = std::max(c.start_ms, origin);
    const std::uint64_t to = std::min(c.end_ms, end);
    if (to <= from) continue;
    out.push_back(VideoChapter{std::string(c.label), static_cast<std::int64_t>(from - origin),
                               static_cast<std::int64_t>(to - origin)});
  }
  return out;
}

VideoRecorder::VideoRecorder(std::string path, int fps, DisplayRule rule,
                             std::unique_ptr<VideoEncoder> encoder,
                             std::unique_ptr<OutputFile> file, ShowTimeSound& sound,
                             std::unique_ptr<ProgressBar> progress, VideoClip clip,
                             std::span<const RefreshSpan> holds)
    : path_(std::move(path)),
      fps_(fps),
      rule_(rule),
      encoder_(std::move(encoder)),
      file_(std::move(file)),
      sound_source_(sound),
      progress_(std::move(progress)),
      converters_(static_cast<std::size_t>(encoder_->picture_slots()),
                  PictureConverter(encoder_->picture_format(), encoder_->scale())),
      reducer_(holds, *this),
      clip_(clip),
      first_frame_(FirstClipFrame(clip.start_ms, fps, rule)),
      frames_written_(first_frame_),
      // The sound starts with the first frame: at 60 fps (and every rate that divides 48,000)
      // on the very sample the whole recording has there.
      sound_until_(first_frame_ * kAudioRate / static_cast<std::uint64_t>(fps)) {}

bool VideoRecorder::ConvertPicture(const std::uint8_t* pixels, const std::uint64_t* rows,
                                   const ScreenPalette& palette) {
  int slot = 0;
  const std::span<const PicturePlane> planes = encoder_->Picture(slot);
  if (planes.empty() || slot < 0 || static_cast<std::size_t>(slot) >= converters_.size()) {
    Fail("out of memory");
    return false;
  }
  converters_[static_cast<std::size_t>(slot)].Convert(pixels, rows, palette, planes);
  return true;
}

void VideoRecorder::OnEvent(std::uint64_t t_ms, std::string_view event, std::string_view,
                            std::string_view) {
  // An exec may start or stop the music: the sound up to now is taken before it does.
  if (event == "exec") SoundUntil(t_ms);
}

void VideoRecorder::OnScreenSpan(std::uint64_t begin_ms, std::uint64_t end_ms, std::string_view) {
  if (!encoder_) return;
  if (!encoder_->begun()) Begin();
  if (rule_ == DisplayRule::kFrame) {
    FrameRuleSpan(end_ms);
  } else if (encoder_) {
    span_end_ms_ = end_ms;
    composer_.Span(begin_ms, end_ms, FramePixels(), FrameRowVersions(), GetBkColor(), reducer_);
  }
  // Nothing changes the music before the next exec, which comes after this span.
  SoundUntil(end_ms);
  if (progress_) progress_->Update(end_ms);
}

void VideoRecorder::FrameRuleSpan(std::uint64_t end_ms) {
  // Spans follow each other, so the frames written end where this span begins (a clip's first
  // span: at its first frame).
  const std::uint64_t last = FirstFrameAt(end_ms, fps_);
  const std::uint64_t count = last > frames_written_ ? last - frames_written_ : 0;
  if (count > 0 && encoder_) {
    if (FrameGeneration() != generation_) {
      if (!ConvertPicture(FramePixels(), FrameRowVersions(), PaletteWithBackground())) return;
      generation_ = FrameGeneration();
    }
    WriteFrames(count);
  }
}

std::uint64_t VideoRecorder::FirstFrameOfRefresh(std::uint64_t refresh) const {
  return (refresh * static_cast<std::uint64_t>(fps_) + kRefreshHz - 1) / kRefreshHz;
}

void VideoRecorder::WriteFrames(std::uint64_t count) {
  if (count == 0 || !encoder_) return;
  std::string why;
  if (!encoder_->AddFrames(count, why)) return Fail(why);
  frames_written_ += count;
}

void VideoRecorder::OnRefreshes(std::uint64_t first, std::uint64_t count, ComposedScreen& picture) {
  // The frames still owed to the refresh before: every one of them comes before this refresh.
  WriteFrames(std::exchange(frames_owed_, 0));
  const std::uint64_t from = std::max(FirstFrameOfRefresh(first), frames_written_);
  const std::uint64_t to = FirstFrameOfRefresh(first + count);
  if (to <= from || !encoder_) return;  // below 60 fps some refreshes show in no frame
  if (!ConvertPicture(picture.pixels.data(), picture.rows.data(), PaletteWithoutBackground()))
    return;
  // A frame at or after the end of the span waits: the show may end before its time comes.
  const std::uint64_t now = std::clamp(FirstFrameAt(span_end_ms_, fps_), from, to);
  WriteFrames(now - from);
  frames_owed_ = to - now;
}

void VideoRecorder::OnFinish() {
  if (progress_) progress_->Clear();
  if (!encoder_) return;
  // At the end of a clip the show goes on, unseen: the refresh under way is not the clip's.
  const bool clip_ended = clip_.end_ms != 0 && span_end_ms_ >= clip_.end_ms;
  if (rule_ == DisplayRule::kScan && encoder_->begun()) {
    // The refresh under way is drawn out from the last screen; frames end where the show did.
    if (!clip_ended) composer_.Finish(FramePixels(), FrameRowVersions(), GetBkColor(), reducer_);
    const std::uint64_t last = FirstFrameAt(span_end_ms_, fps_);
    WriteFrames(std::min(frames_owed_, last > frames_written_ ? last - frames_written_ : 0));
    frames_owed_ = 0;
  }
  // A file without a frame is no recording (the run ended while its start waited, say on a
  // signal): it is not put in place, and a file it would have replaced stays.
  if (encoder_ && frames_written_ == first_frame_)
    return NotMade("the run ended before its first frame");
  std::string why;
  if (encoder_ && !encoder_->Finish(why)) return Fail(why);
  encoder_.reset();
  if (file_ && !file_->Commit(why)) return Fail("writing failed: " + why);
  file_.reset();
}

void VideoRecorder::Begin() {
  // The audio stream is there when the music plays at the first frame; the show starts it
  // before it opens the screen.
  with_sound_ = sound_source_.playing();
  std::string why;
  if (!encoder_->Begin(with_sound_, file_->descriptor(), file_->writing_path(), why)) Fail(why);
}

void VideoRecorder::SoundUntil(std::uint64_t t_ms) {
  const std::uint64_t until = AudioFrameOf(t_ms);
  if (!encoder_ || !with_sound_ || until <= sound_until_) return;
  sound_.clear();
  sound_source_.RenderFrames(sound_until_, until, sound_);
  sound_until_ = until;
  std::string why;
  if (!encoder_->AddAudio(sound_, why)) Fail(why);
}

void VideoRecorder::NotMade(const char* why) {
  encoder_.reset();
  file_.reset();  // removes the temporary
  std::fprintf(stderr, "tarvel: recording %s not made: %s\n", Printable(path_).c_str(), why);
  std::fflush(stderr);
}

void VideoRecorder::Fail(const std::string& why) {
  if (progress_) progress_->Clear();
  encoder_.reset();
  file_.reset();  // removes what was written
  // Cut short by a signal that ends the show (a FIFO nobody reads): lost, and said so, but
  // the ending is the signal's.
  failed_ = failed_ || EndRequested() == 0;
  std::fprintf(stderr, "tarvel: recording %s failed: %s\n", Printable(path_).c_str(), why.c_str());
  std::fflush(stderr);
}

}  // namespace tarvel
