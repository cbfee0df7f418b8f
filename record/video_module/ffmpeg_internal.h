// Shared insides of the video encoder module: the recipe of each container, the encoders, and
// the one state of a file being written that the codec, encoding and entry files work on. Private
// to this folder; FFmpeg's headers are only ever included here and by this folder's sources.
#pragma once

#include "record/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "record/video_module/h264_repeats.h"

// Hidden, so that the module still exports its entry point alone.
#pragma GCC visibility push(hidden)

namespace tarvel::ffmpeg {

std::string AvError(int err);

// What goes into each container.
struct Recipe {
  const char* muxer;
  const char* video_codec;
  PictureFormat picture;
  const char* audio_codec;
};

// Chooses the recipe by the path's extension; false and the reason when it has none we write.
bool PickRecipe(const std::string& path, bool lossless, Recipe& recipe, std::string& why);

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

// Open the recipe's encoders: the video one at the settings' size and rate, the audio one for
// 48 kHz stereo. Either is opened with a global header when the container wants one.
bool OpenVideoCodec(const VideoSettings& settings, const Recipe& r, bool global_header,
                    CodecPtr& out, std::string& why);
bool OpenAudioCodec(const Recipe& r, bool global_header, CodecPtr& out, std::string& why);

struct State {
  // Frees the container and its writer; the file is the caller's.
  ~State();

  // Takes every packet the encoder has ready into the file. The picture and the sound are
  // encoded on threads of their own, each with its own packet; the container is written by one
  // at a time.
  bool Drain(AVCodecContext* codec, AVStream* stream, std::string& why);
  bool Send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string& why);
  // Writes the repeats due before the encoder's picture at pts (all of them at the end).
  bool WriteRepeatsBefore(std::int64_t pts, std::string& why);
  // Encodes frames of pending sound; the last, shorter frame only at the end.
  bool EncodeAudio(bool at_end, std::string& why);

  Recipe recipe{};
  int scale = 2;
  std::vector<VideoChapter> chapters;  // put in the container at the end
  AVFormatContext* format = nullptr;
  int fd = -1;  // what the container writes into, from Begin on
  bool begun = false;
  CodecPtr video, audio;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;  // null without sound
  std::vector<FramePtr> pictures;    // the slots the recorder writes in turn
  std::size_t picture = 0;           // the one it wrote last
  FramePtr sound;
  PacketPtr video_packet, audio_packet;
  std::mutex writing;  // of the container
  std::vector<PicturePlane> planes;
  std::int64_t next_frame = 0;  // the picture's encoding thread's
  // x264's stream: keyframes chosen here by frame count, since the encoder does not see the
  // repeats, which are written here (h264_repeats.h) when the stream has the shape for them.
  bool x264 = false;
  std::int64_t last_key = 0;
  std::optional<FrameNumbering> numbering;
  std::deque<std::int64_t> repeats;  // frames waiting for the encoder's picture before them
  PacketPtr repeat_packet;
  std::vector<std::uint8_t> unit;  // an access unit being renumbered
  int audio_frame_size = 0;
  std::uint64_t audio_samples = 0;
  std::vector<float> pending;  // interleaved stereo not yet encoded; the sound thread's
};

}  // namespace tarvel::ffmpeg

#pragma GCC visibility pop
