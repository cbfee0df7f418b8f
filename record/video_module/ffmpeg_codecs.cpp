// The codecs of the video encoder module: which muxer and encoders each container gets, their
// settings, and opening the video and audio encoders. Builds on the shared declarations of
// ffmpeg_internal.h.
#ifndef _WIN32
#include <sched.h>
#endif

#include "record/video_module/ffmpeg_internal.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/runtime/audio.h"
#include "platform/runtime/printable.h"

namespace tarvel::ffmpeg {
namespace {

std::string Lowercase(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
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
// the encoding of a frame that changed in a few places (the usual frame of the show). Without
// B-frames or look-ahead there is nothing for x264's look-ahead thread to decide, yet handing
// each frame through it costs a tenth of the time on two cores; the stream is the same bytes.
void VideoOptions(const std::string& codec, bool lossless, AVDictionary** opts) {
  if (codec == "libx264" || codec == "libx264rgb") {
    av_dict_set(opts, "preset", "ultrafast", 0);
    av_dict_set(opts, "qp", codec == "libx264" ? "20" : "0", 0);
    // Keyframes are asked for by frame count (the encoder does not see the repeated frames).
    av_dict_set(opts, "x264-params", "sync-lookahead=0:keyint=infinite", 0);
  } else if (codec == "ffv1") {
    av_dict_set(opts, "level", "3", 0);
    // Slices are coded independently, each by a thread of its own: 16 keep 16 cores busy, for a
    // file 6 % larger than 4 slices make (each slice learns its statistics anew).
    av_dict_set(opts, "slices", "16", 0);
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

// One thread for each core this process may run on, up to what the codec keeps busy. x264 encodes
// a frame on each of its threads, each waiting for the rows it refers to in the one before: past
// about ten, they mostly wait. FFV1 codes each of its 16 slices on a thread of its own.
int EncoderThreads(const std::string& codec) {
#ifdef _WIN32
  const int n = static_cast<int>(std::thread::hardware_concurrency());
#else
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int n = sched_getaffinity(0, sizeof cpus, &cpus) == 0
                    ? CPU_COUNT(&cpus)
                    : static_cast<int>(std::thread::hardware_concurrency());
#endif
  const int most = codec == "ffv1" ? 16 : codec == "libvpx-vp9" ? 4 : 10;
  return std::clamp(n, 1, most);
}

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

}  // namespace

std::string AvError(int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, buf, sizeof buf);
  return buf;
}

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
    why = (ext.empty() ? std::string("no extension") : "unknown extension " + Printable(ext)) +
          " (use .mkv, .mp4 or .webm)";
    return false;
  }
  return true;
}

bool OpenVideoCodec(const VideoSettings& settings, const Recipe& r, bool global_header,
                    CodecPtr& out, std::string& why) {
  // The picture's shape, as the recorder's converter fills it.
  const int width = kScreenWidth * settings.scale;
  const int height = kScreenHeight * settings.scale;
  const bool lossless = settings.lossless;
  auto video_setup = [&](AVCodecContext* c, AVDictionary** opts) {
    c->width = width;
    c->height = height;
    c->time_base = AVRational{1, settings.fps};
    c->framerate = AVRational{settings.fps, 1};
    c->sample_aspect_ratio = AVRational{1, 1};
    c->pix_fmt = PixelFormatOf(r.picture);
    c->thread_count = EncoderThreads(r.video_codec);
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
  return OpenCodec(r.video_codec, "video", global_header, video_setup, out, why);
}

bool OpenAudioCodec(const Recipe& r, bool global_header, CodecPtr& out, std::string& why) {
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
  return OpenCodec(r.audio_codec, "audio", global_header, audio_setup, out, why);
}

}  // namespace tarvel::ffmpeg
