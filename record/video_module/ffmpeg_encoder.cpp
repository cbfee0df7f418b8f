// The video encoder module (libtarvel_video.so): the video file through libavformat and
// libavcodec. The encoders are opened before the show (so a missing codec is found before any
// work), and the streams and the header are written when the first frame arrives, into a file the
// program made and puts in place (or removes) itself. This file: the container, the encoder the
// program drives and the module's entry point; the codecs and the encoding live beside it
// (ffmpeg_internal.h). From the header on, the picture and the sound are each encoded on a thread
// of their own (ffmpeg_worker.h): the encoders take most of a recording's time, and the show, the
// conversion of its next picture and the other encoder go on meanwhile.
#include "record/video_module/ffmpeg_internal.h"
#include "record/video_module/ffmpeg_worker.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <type_traits>

#include "platform/runtime/audio.h"

namespace tarvel::ffmpeg {

namespace {

// The buffer the container fills before it is written out.
constexpr int kWriteBufferSize = 1 << 16;
// Pictures waiting for the encoder. A few are enough to ride out the show's uneven pace (a scene
// change next to a run of repeated frames); each holds a picture of its own only when the
// recorder changed it meanwhile.
constexpr std::size_t kQueuedPictures = 2;
// The pictures the recorder writes in turn: one more than can be queued or under way, so that the
// next is free and is written without a copy of what it holds.
constexpr std::size_t kPictureSlots = kQueuedPictures + 2;
// Sound waiting for its encoder: one piece for each screen span.
constexpr std::size_t kQueuedSound = 64;
// x264's own interval between keyframes, counted here in frames of the file.
constexpr std::int64_t kKeyInterval = 250;

// FFmpeg 7 hands the buffer over as const.
#if defined(FF_API_AVIO_WRITE_NONCONST) && !FF_API_AVIO_WRITE_NONCONST
using WriteBuffer = const std::uint8_t*;
#else
using WriteBuffer = std::uint8_t*;
#endif

int WriteToFile(void* opaque, WriteBuffer data, int size) {
  const int fd = *static_cast<const int*>(opaque);
  int done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, static_cast<std::size_t>(size - done));
    if (n > 0) {
      done += static_cast<int>(n);
    } else if (n == 0) {
      return AVERROR(EIO);
    } else if (errno != EINTR) {
      return AVERROR(errno);
    }
  }
  return size;
}

std::int64_t SeekInFile(void* opaque, std::int64_t offset, int whence) {
  const int fd = *static_cast<const int*>(opaque);
  if ((whence & AVSEEK_SIZE) != 0) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return AVERROR(errno);
    return S_ISREG(st.st_mode) ? st.st_size : AVERROR(ENOSYS);
  }
  const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : at;
}

void FreeWriter(AVFormatContext* format) {
  if (format->pb == nullptr) return;
  av_freep(&format->pb->buffer);
  avio_context_free(&format->pb);
}

// The chapters, into the container before its header is written. FFmpeg keeps no public call
// that makes one; the container frees them with itself (avformat_free_context).
bool AddChapters(AVFormatContext* format, const std::vector<VideoChapter>& chapters) {
  if (chapters.empty()) return true;
  auto** list = static_cast<AVChapter**>(av_calloc(chapters.size(), sizeof(AVChapter*)));
  if (list == nullptr) return false;
  format->chapters = list;
  for (const VideoChapter& c : chapters) {
    auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (chapter == nullptr) return false;
    list[format->nb_chapters++] = chapter;
    chapter->id = format->nb_chapters;
    chapter->time_base = AVRational{1, 1000};
    chapter->start = c.start_ms;
    chapter->end = c.end_ms;
    if (av_dict_set(&chapter->metadata, "title", c.title.c_str(), 0) < 0) return false;
  }
  return true;
}

}  // namespace

State::~State() {
  if (format != nullptr) {
    FreeWriter(format);
    avformat_free_context(format);
  }
}

namespace {

// A picture to encode as the next count frames.
struct PictureJob {
  FramePtr picture;
  std::uint64_t count = 0;
};

class FfmpegEncoder final : public VideoEncoder {
 public:
  explicit FfmpegEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}

  bool seeks() const override;
  PictureFormat picture_format() const override;
  int scale() const override;
  int picture_slots() const override;
  std::span<const PicturePlane> Picture(int& slot) override;
  bool Begin(bool with_audio, int fd, const std::string& path, std::string& why) override;
  bool begun() const override;
  bool AddFrames(std::uint64_t count, std::string& why) override;
  bool AddAudio(std::span<const float> stereo, std::string& why) override;
  bool Finish(std::string& why) override;

 private:
  bool EncodePicture(PictureJob& job, std::string& why);
  bool EncodeSound(std::vector<float>& stereo, std::string& why);

  std::unique_ptr<State> state_;
  // Stopped before the state they work on goes.
  std::unique_ptr<Worker<PictureJob>> picture_worker_;
  std::unique_ptr<Worker<std::vector<float>>> sound_worker_;
};

VideoEncoder* CreateFfmpegEncoder(const VideoSettings& settings, std::string& why) {
  av_log_set_level(AV_LOG_FATAL);  // failures are reported here, each in one line
  auto s = std::make_unique<State>();
  s->scale = settings.scale;
  if (!PickRecipe(settings.path, settings.lossless, s->recipe, why)) return nullptr;
  if (avformat_alloc_output_context2(&s->format, nullptr, s->recipe.muxer, nullptr) < 0 ||
      s->format == nullptr) {
    why = std::string("the ") + s->recipe.muxer + " container is not available in this FFmpeg";
    return nullptr;
  }
  s->format->protocol_whitelist = av_strdup("file");
  s->chapters = settings.chapters;
  const bool global_header = (s->format->oformat->flags & AVFMT_GLOBALHEADER) != 0;

  // The picture's shape, as the video encoder is opened for it.
  const int height = kScreenHeight * settings.scale;
  const int plane_count = PlaneCount(s->recipe.picture);
  const Recipe& r = s->recipe;
  if (!OpenVideoCodec(settings, r, global_header, s->video, why)) return nullptr;
  s->x264 =
      std::strcmp(r.video_codec, "libx264") == 0 || std::strcmp(r.video_codec, "libx264rgb") == 0;
  if (s->x264 && s->video->extradata != nullptr) {
    if (const std::optional<H264Shape> shape = ReadH264Shape(std::span<const std::uint8_t>(
            s->video->extradata, static_cast<std::size_t>(s->video->extradata_size))))
      s->numbering.emplace(*shape);
  }
  if (!OpenAudioCodec(r, global_header, s->audio, why)) return nullptr;
  s->audio_frame_size = s->audio->frame_size > 0 ? s->audio->frame_size : 1024;

  s->sound.reset(av_frame_alloc());
  s->video_packet.reset(av_packet_alloc());
  s->audio_packet.reset(av_packet_alloc());
  s->repeat_packet.reset(av_packet_alloc());
  if (!s->sound || !s->video_packet || !s->audio_packet || !s->repeat_packet) {
    why = "out of memory";
    return nullptr;
  }
  s->sound->format = s->audio->sample_fmt;
  s->sound->nb_samples = s->audio_frame_size;
  s->sound->sample_rate = kAudioRate;
  av_channel_layout_copy(&s->sound->ch_layout, &s->audio->ch_layout);
  if (av_frame_get_buffer(s->sound.get(), 0) < 0) {
    why = "out of memory";
    return nullptr;
  }
  for (std::size_t k = 0; k < kPictureSlots; ++k) {
    FramePtr picture(av_frame_alloc());
    if (!picture) {
      why = "out of memory";
      return nullptr;
    }
    picture->format = s->video->pix_fmt;
    picture->width = s->video->width;
    picture->height = s->video->height;
    if (av_frame_get_buffer(picture.get(), 0) < 0) {
      why = "out of memory";
      return nullptr;
    }
    // Each picture starts black in every format.
    for (int p = 0; p < plane_count; ++p) {
      const std::uint8_t fill = r.picture == PictureFormat::kYuv420 ? (p == 0 ? 16 : 128) : 0;
      const int rows = r.picture == PictureFormat::kYuv420 && p > 0 ? height / 2 : height;
      std::memset(picture->data[p], fill,
                  static_cast<std::size_t>(picture->linesize[p]) * static_cast<std::size_t>(rows));
    }
    s->pictures.push_back(std::move(picture));
  }
  return new FfmpegEncoder(std::move(s));
}

// Matroska and WebM write their index and sizes as they go (they leave them out when they can't
// go back); the MP4 muxer refuses an output it can't seek in.
bool FfmpegEncoder::seeks() const {
  return std::strcmp(state_->recipe.muxer, "mp4") == 0;
}
PictureFormat FfmpegEncoder::picture_format() const {
  return state_->recipe.picture;
}
int FfmpegEncoder::scale() const {
  return state_->scale;
}
int FfmpegEncoder::picture_slots() const {
  return static_cast<int>(kPictureSlots);
}
bool FfmpegEncoder::begun() const {
  return state_->begun;
}

std::span<const PicturePlane> FfmpegEncoder::Picture(int& slot) {
  State& s = *state_;
  s.picture = (s.picture + 1) % s.pictures.size();
  slot = static_cast<int>(s.picture);
  AVFrame* picture = s.pictures[s.picture].get();
  // An encoder that still holds this picture gets it kept: the planes are copied first. With a
  // slot more than the queue holds, that is rare (an encoder that keeps its input frames).
  if (av_frame_make_writable(picture) < 0) return {};
  s.planes.clear();
  const int count = s.recipe.picture == PictureFormat::kBgr0 ? 1 : 3;
  for (int p = 0; p < count; ++p)
    s.planes.push_back(PicturePlane{picture->data[p], picture->linesize[p]});
  return s.planes;
}

bool FfmpegEncoder::Begin(bool with_audio, int fd, const std::string& path, std::string& why) {
  State& s = *state_;
  s.fd = fd;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kWriteBufferSize));
  s.format->pb = buffer == nullptr ? nullptr
                                   : avio_alloc_context(buffer, kWriteBufferSize, 1, &s.fd, nullptr,
                                                        WriteToFile, SeekInFile);
  if (s.format->pb == nullptr) {
    av_free(buffer);
    why = "out of memory";
    return false;
  }
  s.format->pb->seekable = ::lseek(fd, 0, SEEK_CUR) >= 0 ? AVIO_SEEKABLE_NORMAL : 0;
  s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  // What the MP4 muxer opens to read the file back. "file:" keeps FFmpeg from reading a protocol
  // into the name: the name is only ever a file.
  av_freep(&s.format->url);
  s.format->url = av_strdup(("file:" + path).c_str());
  if (s.format->url == nullptr) {
    why = "out of memory";
    return false;
  }
  s.video_stream = avformat_new_stream(s.format, nullptr);
  if (s.video_stream == nullptr ||
      avcodec_parameters_from_context(s.video_stream->codecpar, s.video.get()) < 0) {
    why = "out of memory";
    return false;
  }
  s.video_stream->time_base = s.video->time_base;
  s.video_stream->avg_frame_rate = s.video->framerate;
  if (with_audio) {
    s.audio_stream = avformat_new_stream(s.format, nullptr);
    if (s.audio_stream == nullptr ||
        avcodec_parameters_from_context(s.audio_stream->codecpar, s.audio.get()) < 0) {
      why = "out of memory";
      return false;
    }
    s.audio_stream->time_base = s.audio->time_base;
  }
  AVDictionary* opts = nullptr;
  // An MP4 gets its index at the front, so that it plays while it downloads.
  if (std::strcmp(s.recipe.muxer, "mp4") == 0) av_dict_set(&opts, "movflags", "+faststart", 0);
  // The AAC encoder's first packet starts before time 0, by its priming samples. MP4 trims them
  // with an edit list; Matroska keeps the negative time, so the picture starts at 0 and the sound
  // in step with it (shifting everything would start the picture late by the priming).
  if (std::strcmp(s.recipe.muxer, "matroska") == 0 && std::strcmp(s.recipe.audio_codec, "aac") == 0)
    s.format->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
  const int err = avformat_write_header(s.format, &opts);
  av_dict_free(&opts);
  if (err < 0) {
    why = "writing the header failed: " + AvError(err);
    return false;
  }
  s.begun = true;
  picture_worker_ = std::make_unique<Worker<PictureJob>>(
      kQueuedPictures, [this](PictureJob& job, std::string& w) { return EncodePicture(job, w); });
  if (!picture_worker_->Start(why)) return false;
  if (s.audio_stream != nullptr) {
    sound_worker_ = std::make_unique<Worker<std::vector<float>>>(
        kQueuedSound,
        [this](std::vector<float>& stereo, std::string& w) { return EncodeSound(stereo, w); });
    if (!sound_worker_->Start(why)) return false;
  }
  return true;
}

bool FfmpegEncoder::EncodePicture(PictureJob& job, std::string& why) {
  State& s = *state_;
  for (std::uint64_t i = 0; i < job.count; ++i) {
    const std::int64_t frame = s.next_frame++;
    const bool key = s.x264 && frame - s.last_key >= kKeyInterval;
    if (i > 0 && s.numbering && !key) {
      s.repeats.push_back(frame);
      continue;
    }
    if (s.x264) {
      job.picture->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
      if (key) s.last_key = frame;
    }
    job.picture->pts = frame;
    if (!s.Send(s.video.get(), s.video_stream, job.picture.get(), why)) return false;
  }
  return true;
}

bool FfmpegEncoder::EncodeSound(std::vector<float>& stereo, std::string& why) {
  State& s = *state_;
  s.pending.insert(s.pending.end(), stereo.begin(), stereo.end());
  return s.EncodeAudio(false, why);
}

bool FfmpegEncoder::AddFrames(std::uint64_t count, std::string& why) {
  if (count == 0) return true;
  if (!picture_worker_) {
    why = "nothing was begun";
    return false;
  }
  // The job shares the picture's buffers; the next change to the picture copies them first.
  FramePtr picture(av_frame_clone(state_->pictures[state_->picture].get()));
  if (!picture) {
    why = "out of memory";
    return false;
  }
  return picture_worker_->Push(PictureJob{std::move(picture), count}, why);
}

bool FfmpegEncoder::AddAudio(std::span<const float> stereo, std::string& why) {
  State& s = *state_;
  if (s.audio_stream == nullptr || stereo.empty()) return true;
  if (!sound_worker_) {
    why = "nothing was begun";
    return false;
  }
  return sound_worker_->Push(std::vector<float>(stereo.begin(), stereo.end()), why);
}

bool FfmpegEncoder::Finish(std::string& why) {
  State& s = *state_;
  if (!s.begun) {
    why = "nothing was begun";
    return false;
  }
  // What is queued is encoded first; then the encoders give up what they hold back.
  if (!picture_worker_->Finish(why)) return false;
  if (sound_worker_ && !sound_worker_->Finish(why)) return false;
  if (s.audio_stream != nullptr &&
      (!s.EncodeAudio(true, why) || !s.Send(s.audio.get(), s.audio_stream, nullptr, why)))
    return false;
  if (!s.Send(s.video.get(), s.video_stream, nullptr, why)) return false;
  if (s.numbering && !s.WriteRepeatsBefore(s.next_frame, why)) return false;
  // The chapters end where the picture does (a run may end before the show does): the
  // containers write them with their index, at the end.
  const std::int64_t end_ms = s.next_frame * 1000 * s.video->framerate.den / s.video->framerate.num;
  std::vector<VideoChapter> chapters;
  for (VideoChapter c : s.chapters) {
    c.end_ms = std::min(c.end_ms, end_ms);
    if (c.end_ms > c.start_ms) chapters.push_back(c);
  }
  if (!AddChapters(s.format, chapters)) {
    why = "out of memory";
    return false;
  }
  int err = av_write_trailer(s.format);
  if (err < 0) {
    why = "completing the file failed: " + AvError(err);
    return false;
  }
  avio_flush(s.format->pb);
  err = s.format->pb->error;
  FreeWriter(s.format);
  if (err < 0) {
    why = "writing failed: " + AvError(err);
    return false;
  }
  return true;
}

}  // namespace
}  // namespace tarvel::ffmpeg

extern "C" tarvel::VideoEncoder* tarvel_create_video_encoder(const tarvel::VideoSettings& settings,
                                                             std::string& why) {
  static_assert(
      std::is_same_v<decltype(&tarvel_create_video_encoder), tarvel::CreateVideoEncoderFn>);
  return tarvel::ffmpeg::CreateFfmpegEncoder(settings, why);
}
