// Writing a video file with FFmpeg's libraries: the container chosen by the file's extension, a
// video stream at a constant frame rate and, when asked, a 48 kHz stereo audio stream.
//   .mp4   H.264 and AAC       lossless: H.264 in RGB at quantiser 0, and AAC
//   .mkv   H.264 and AAC       lossless: FFV1 in RGB, and FLAC
//   .webm  VP9 and Opus        lossless: VP9 lossless in RGB, and Opus
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/video_picture.h"

namespace tarvel {

struct VideoSettings {
  std::string path;
  int fps = 60;
  int scale = 2;  // picture size: 640x480 times this
  bool lossless = false;
};

// A sound sample as the 16-bit audio codecs store it: scaled by 32768, rounded, clipped.
std::int16_t AudioSample16(float v);

class VideoEncoder {
 public:
  // Everything that can fail before the show is checked here: the extension, the codecs and that
  // the file can be created (it is, empty). nullptr and the reason (one line) otherwise.
  static std::unique_ptr<VideoEncoder> Create(const VideoSettings& settings, std::string& why);
  // Removes the file unless Finish succeeded.
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  PictureFormat picture_format() const;
  int scale() const;
  // The planes of the picture that AddFrames encodes next. They keep what was written into them.
  std::span<const PicturePlane> Picture();

  // Writes the file's header: the video stream, and the audio stream when with_audio.
  bool Begin(bool with_audio, std::string& why);
  bool begun() const;
  // Encodes the picture as the next count frames.
  bool AddFrames(std::uint64_t count, std::string& why);
  // Appends sound: interleaved stereo floats at 48 kHz. Ignored without an audio stream.
  bool AddAudio(std::span<const float> stereo, std::string& why);
  // Flushes the encoders and completes the file.
  bool Finish(std::string& why);

  struct State;

 private:
  explicit VideoEncoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tarvel
