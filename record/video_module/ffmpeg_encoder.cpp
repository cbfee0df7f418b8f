// The video encoder module (libtarvel_video.so): the video file through libavformat and
// libavcodec. The encoders are opened before the show (so a missing codec is found before any
// work), the streams and the header are written when the first frame arrives, and a file that
// could not be completed is removed.
#include <sched.h>

#include "record/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <type_traits>

#include "platform/runtime/audio.h"

namespace tarvel {
namespace {

std::string AvError(int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, buf, sizeof buf);
  return buf;
}

std::string Lowercase(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// What goes into each container.
struct Recipe {
  const char* muxer;
  const char* video_codec;
  PictureFormat picture;
  const char* audio_codec;
};

bool PickRecipe(const std::string& path, bool lossless, Recipe& recipe, std::string& why) {
  const std::size_t dot = path.find_last_of("./");
  const std::string ext =
      dot == std::string::npos || path[dot] != '.' ? "" : Lowercase(path.substr(dot));
  if (ext == ".mp4") {
    recipe = lossless ? Recipe{"mp4", "libx264rgb", PictureFormat::kBgr0, "aac"}
                      : Recipe{"mp4", "libx264", PictureFormat::kYuv420, "aac"};
  } else if (ext == ".mkv") {
    recipe = lossless ? Recipe{"matroska", "ffv1", PictureFormat::kBgr0, "flac"}
                      : Recipe{"matroska", "libx264", PictureFormat::kYuv420, "aac"};
  } else if (ext == ".webm") {
    recipe = lossless ? Recipe{"webm", "libvpx-vp9", PictureFormat::kGbrp, "libopus"}
                      : Recipe{"webm", "libvpx-vp9", PictureFormat::kYuv420, "libopus"};
  } else {
    why = (ext.empty() ? std::string("no extension") : "unknown extension " + ext) +
          " (use .mkv, .mp4 or .webm)";
    return false;
  }
  return true;
}

AVPixelFormat PixelFormatOf(PictureFormat f) {
  switch (f) {
    case PictureFormat::kYuv420:
      return AV_PIX_FMT_YUV420P;
    case PictureFormat::kBgr0:
      return AV_PIX_FMT_BGR0;
    case PictureFormat::kGbrp:
      return AV_PIX_FMT_GBRP;
  }
  return AV_PIX_FMT_NONE;
}

// Encoder settings. H.264 at the fastest preset and a constant quantiser: the show's flat colours
// and hard edges, doubled in size, come through clean at quantiser 20, and a constant quantiser
// spares x264 the look-ahead analysis that rate control needs, which costs more than the rest of
// the encoding of a frame that changed in a few places (the usual frame of the show).
void VideoOptions(const std::string& codec, bool lossless, AVDictionary** opts) {
  if (codec == "libx264") {
    av_dict_set(opts, "preset", "ultrafast", 0);
    av_dict_set(opts, "qp", "20", 0);
  } else if (codec == "libx264rgb") {
    av_dict_set(opts, "preset", "ultrafast", 0);
    av_dict_set(opts, "qp", "0", 0);
  } else if (codec == "ffv1") {
    av_dict_set(opts, "level", "3", 0);
    av_dict_set(opts, "slices", "4", 0);
    av_dict_set(opts, "slicecrc", "1", 0);
  } else if (codec == "libvpx-vp9") {
    if (lossless) {
      av_dict_set(opts, "lossless", "1", 0);
    } else {
      av_dict_set(opts, "crf", "30", 0);
      av_dict_set(opts, "b", "0", 0);
    }
    // The real-time mode is five times as fast as "good" here and just as clean on this picture.
    av_dict_set(opts, "deadline", "realtime", 0);
    av_dict_set(opts, "cpu-used", "8", 0);
    av_dict_set(opts, "row-mt", "1", 0);
    av_dict_set(opts, "tile-columns", "2", 0);
  }
}

// One thread for each core this process may run on, up to four: past that they mostly wait on
// each other.
int EncoderThreads() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  int n = sched_getaffinity(0, sizeof cpus, &cpus) == 0
              ? CPU_COUNT(&cpus)
              : static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(n, 1, 4);
}

struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameCloser {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketCloser {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;

bool OpenCodec(const char* name, const std::string& what, bool global_header,
               const std::function<void(AVCodecContext*, AVDictionary**)>& setup, CodecPtr& out,
               std::string& why) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (codec == nullptr) {
    why = "the " + what + " encoder " + name + " is not available in this FFmpeg";
    return false;
  }
  CodecPtr ctx(avcodec_alloc_context3(codec));
  if (!ctx) {
    why = "out of memory";
    return false;
  }
  AVDictionary* opts = nullptr;
  setup(ctx.get(), &opts);
  if (global_header) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int err = avcodec_open2(ctx.get(), codec, &opts);
  av_dict_free(&opts);
  if (err < 0) {
    why = "the " + what + " encoder " + name + " cannot be opened: " + AvError(err);
    return false;
  }
  out = std::move(ctx);
  return true;
}

struct State {
  ~State() {
    if (format != nullptr) {
      if (format->pb != nullptr) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    if (!finished && created) std::remove(path.c_str());
  }

  // Takes every packet the encoder has ready into the file.
  bool Drain(AVCodecContext* codec, AVStream* stream, std::string& why) {
    while (true) {
      int err = avcodec_receive_packet(codec, packet.get());
      if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
      if (err < 0) {
        why = "encoding failed: " + AvError(err);
        return false;
      }
      av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      err = av_interleaved_write_frame(format, packet.get());
      if (err >= 0 && format->pb->error < 0) err = format->pb->error;
      if (err < 0) {
        why = "writing failed: " + AvError(err);
        return false;
      }
    }
  }
  bool Send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string& why) {
    const int err = avcodec_send_frame(codec, frame);
    if (err < 0) {
      why = "encoding failed: " + AvError(err);
      return false;
    }
    return Drain(codec, stream, why);
  }
  // Encodes frames of pending sound; the last, shorter frame only at the end.
  bool EncodeAudio(bool at_end, std::string& why) {
    const auto frame_size = static_cast<std::size_t>(audio_frame_size);
    std::size_t at = 0;
    while (pending.size() - at >= 2 * frame_size || (at_end && pending.size() > at)) {
      const std::size_t frames = std::min(frame_size, (pending.size() - at) / 2);
      if (av_frame_make_writable(sound.get()) < 0) {
        why = "out of memory";
        return false;
      }
      sound->nb_samples = static_cast<int>(frames);
      const float* in = pending.data() + at;
      switch (audio->sample_fmt) {
        case AV_SAMPLE_FMT_FLTP: {
          auto* l = reinterpret_cast<float*>(sound->data[0]);
          auto* r = reinterpret_cast<float*>(sound->data[1]);
          for (std::size_t i = 0; i < frames; ++i) {
            l[i] = in[2 * i];
            r[i] = in[2 * i + 1];
          }
          break;
        }
        case AV_SAMPLE_FMT_FLT:
          std::memcpy(sound->data[0], in, frames * 2 * sizeof(float));
          break;
        default: {  // S16
          auto* out = reinterpret_cast<std::int16_t*>(sound->data[0]);
          for (std::size_t i = 0; i < 2 * frames; ++i) out[i] = AudioSample16(in[i]);
          break;
        }
      }
      sound->pts = static_cast<std::int64_t>(audio_samples);
      audio_samples += frames;
      at += 2 * frames;
      if (!Send(audio.get(), audio_stream, sound.get(), why)) return false;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }

  std::string path;
  Recipe recipe{};
  int scale = 2;
  AVFormatContext* format = nullptr;
  bool created = false;
  bool begun = false;
  bool finished = false;
  CodecPtr video, audio;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;  // null without sound
  FramePtr picture, sound;
  PacketPtr packet;
  std::vector<PicturePlane> planes;
  std::int64_t next_frame = 0;
  int audio_frame_size = 0;
  std::uint64_t audio_samples = 0;
  std::vector<float> pending;  // interleaved stereo not yet encoded
};

class FfmpegEncoder final : public VideoEncoder {
 public:
  explicit FfmpegEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}

  PictureFormat picture_format() const override;
  int scale() const override;
  std::span<const PicturePlane> Picture() override;
  bool Begin(bool with_audio, std::string& why) override;
  bool begun() const override;
  bool AddFrames(std::uint64_t count, std::string& why) override;
  bool AddAudio(std::span<const float> stereo, std::string& why) override;
  bool Finish(std::string& why) override;

 private:
  std::unique_ptr<State> state_;
};

VideoEncoder* CreateFfmpegEncoder(const VideoSettings& settings, std::string& why) {
  av_log_set_level(AV_LOG_FATAL);  // failures are reported here, each in one line
  auto s = std::make_unique<State>();
  s->path = settings.path;
  s->scale = settings.scale;
  if (!PickRecipe(settings.path, settings.lossless, s->recipe, why)) return nullptr;
  // "file:" keeps FFmpeg from reading a protocol into the name: the name is only ever a file.
  const std::string url = "file:" + settings.path;
  if (avformat_alloc_output_context2(&s->format, nullptr, s->recipe.muxer, url.c_str()) < 0 ||
      s->format == nullptr) {
    why = std::string("the ") + s->recipe.muxer + " container is not available in this FFmpeg";
    return nullptr;
  }
  s->format->protocol_whitelist = av_strdup("file");
  const bool global_header = (s->format->oformat->flags & AVFMT_GLOBALHEADER) != 0;

  // The picture's shape, as the recorder's converter fills it.
  const int width = kScreenWidth * settings.scale;
  const int height = kScreenHeight * settings.scale;
  const int plane_count = PlaneCount(s->recipe.picture);
  const Recipe& r = s->recipe;
  const bool lossless = settings.lossless;
  auto video_setup = [&](AVCodecContext* c, AVDictionary** opts) {
    c->width = width;
    c->height = height;
    c->time_base = AVRational{1, settings.fps};
    c->framerate = AVRational{settings.fps, 1};
    c->sample_aspect_ratio = AVRational{1, 1};
    c->pix_fmt = PixelFormatOf(r.picture);
    c->thread_count = EncoderThreads();
    if (r.picture == PictureFormat::kYuv420) {
      c->color_primaries = AVCOL_PRI_BT709;
      c->color_trc = AVCOL_TRC_BT709;
      c->colorspace = AVCOL_SPC_BT709;
      c->color_range = AVCOL_RANGE_MPEG;
    } else {
      c->colorspace = AVCOL_SPC_RGB;
      c->color_range = AVCOL_RANGE_JPEG;
    }
    if (std::strcmp(r.video_codec, "ffv1") == 0) c->gop_size = 1;
    VideoOptions(r.video_codec, lossless, opts);
  };
  if (!OpenCodec(r.video_codec, "video", global_header, video_setup, s->video, why)) return nullptr;
  auto audio_setup = [&](AVCodecContext* c, AVDictionary** opts) {
    c->sample_rate = kAudioRate;
    const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    av_channel_layout_copy(&c->ch_layout, &stereo);
    c->time_base = AVRational{1, kAudioRate};
    const std::string name = r.audio_codec;
    c->sample_fmt = name == "aac"       ? AV_SAMPLE_FMT_FLTP
                    : name == "libopus" ? AV_SAMPLE_FMT_FLT
                                        : AV_SAMPLE_FMT_S16;
    if (name == "aac") {
      c->bit_rate = 192000;
      // Half the work of the default search, and no audible difference at this rate.
      av_dict_set(opts, "aac_coder", "fast", 0);
    }
    if (name == "libopus") c->bit_rate = 160000;
  };
  if (!OpenCodec(r.audio_codec, "audio", global_header, audio_setup, s->audio, why)) return nullptr;
  s->audio_frame_size = s->audio->frame_size > 0 ? s->audio->frame_size : 1024;

  s->picture.reset(av_frame_alloc());
  s->sound.reset(av_frame_alloc());
  s->packet.reset(av_packet_alloc());
  if (!s->picture || !s->sound || !s->packet) {
    why = "out of memory";
    return nullptr;
  }
  s->picture->format = s->video->pix_fmt;
  s->picture->width = s->video->width;
  s->picture->height = s->video->height;
  s->sound->format = s->audio->sample_fmt;
  s->sound->nb_samples = s->audio_frame_size;
  s->sound->sample_rate = kAudioRate;
  av_channel_layout_copy(&s->sound->ch_layout, &s->audio->ch_layout);
  if (av_frame_get_buffer(s->picture.get(), 0) < 0 || av_frame_get_buffer(s->sound.get(), 0) < 0) {
    why = "out of memory";
    return nullptr;
  }
  // The picture starts black in every format.
  for (int p = 0; p < plane_count; ++p) {
    const std::uint8_t fill = r.picture == PictureFormat::kYuv420 ? (p == 0 ? 16 : 128) : 0;
    const int rows = r.picture == PictureFormat::kYuv420 && p > 0 ? height / 2 : height;
    std::memset(s->picture->data[p], fill,
                static_cast<std::size_t>(s->picture->linesize[p]) * static_cast<std::size_t>(rows));
  }

  AVDictionary* io_opts = nullptr;
  av_dict_set(&io_opts, "protocol_whitelist", "file", 0);
  const int err = avio_open2(&s->format->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &io_opts);
  av_dict_free(&io_opts);
  if (err < 0) {
    why = "cannot create the file (" + AvError(err) + ")";
    return nullptr;
  }
  s->created = true;
  return new FfmpegEncoder(std::move(s));
}

PictureFormat FfmpegEncoder::picture_format() const {
  return state_->recipe.picture;
}
int FfmpegEncoder::scale() const {
  return state_->scale;
}
bool FfmpegEncoder::begun() const {
  return state_->begun;
}

std::span<const PicturePlane> FfmpegEncoder::Picture() {
  State& s = *state_;
  // An encoder that still holds the last picture gets it kept: the planes are copied first.
  if (av_frame_make_writable(s.picture.get()) < 0) return {};
  s.planes.clear();
  const int count = s.recipe.picture == PictureFormat::kBgr0 ? 1 : 3;
  for (int p = 0; p < count; ++p)
    s.planes.push_back(PicturePlane{s.picture->data[p], s.picture->linesize[p]});
  return s.planes;
}

bool FfmpegEncoder::Begin(bool with_audio, std::string& why) {
  State& s = *state_;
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
  return true;
}

bool FfmpegEncoder::AddFrames(std::uint64_t count, std::string& why) {
  State& s = *state_;
  for (std::uint64_t i = 0; i < count; ++i) {
    s.picture->pts = s.next_frame++;
    if (!s.Send(s.video.get(), s.video_stream, s.picture.get(), why)) return false;
  }
  return true;
}

bool FfmpegEncoder::AddAudio(std::span<const float> stereo, std::string& why) {
  State& s = *state_;
  if (s.audio_stream == nullptr) return true;
  s.pending.insert(s.pending.end(), stereo.begin(), stereo.end());
  return s.EncodeAudio(false, why);
}

bool FfmpegEncoder::Finish(std::string& why) {
  State& s = *state_;
  if (!s.begun) {
    why = "nothing was begun";
    return false;
  }
  if (s.audio_stream != nullptr &&
      (!s.EncodeAudio(true, why) || !s.Send(s.audio.get(), s.audio_stream, nullptr, why)))
    return false;
  if (!s.Send(s.video.get(), s.video_stream, nullptr, why)) return false;
  int err = av_write_trailer(s.format);
  if (err < 0) {
    why = "completing the file failed: " + AvError(err);
    return false;
  }
  err = avio_closep(&s.format->pb);
  if (err < 0) {
    why = "writing failed: " + AvError(err);
    return false;
  }
  s.finished = true;
  return true;
}

}  // namespace
}  // namespace tarvel

extern "C" tarvel::VideoEncoder* tarvel_create_video_encoder(const tarvel::VideoSettings& settings,
                                                             std::string& why) {
  static_assert(
      std::is_same_v<decltype(&tarvel_create_video_encoder), tarvel::CreateVideoEncoderFn>);
  return tarvel::CreateFfmpegEncoder(settings, why);
}
