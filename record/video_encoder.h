// Writing a video file with FFmpeg's libraries: the container chosen by the file's extension, a
// video stream at a constant frame rate and, when asked, a 48 kHz stereo audio stream.
//   .mp4   H.264 and AAC       lossless: H.264 in RGB at quantiser 0, and AAC
//   .mkv   H.264 and AAC       lossless: FFV1 in RGB, and FLAC
//   .webm  VP9 and Opus        lossless: VP9 lossless in RGB, and Opus
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/audio.h"
#include "record/video_picture.h"

namespace tarvel {

// A chapter of the container: its title and its span in ms of the recording's own time.
struct VideoChapter {
  std::string title;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
};

struct VideoSettings {
  std::string path;
  int fps = 60;
  int scale = 2;  // picture size: 640x480 times this
  bool lossless = false;
  std::vector<VideoChapter> chapters;  // in order; the container lists them
};

// A sound sample as the 16-bit audio codecs store it: scaled by 32768, rounded, clipped.
inline std::int16_t AudioSample16(float v) {
  const float scaled = std::nearbyint(v * 32768.0f);
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// The encoder lives in a module of its own, libtarvel_video.so beside the program, loaded only
// when a recording is asked for: FFmpeg brings over a hundred shared libraries, and binding them
// at every start would delay the window and the show's first frame for nothing.
class VideoEncoder {
 public:
  // Loads the module and makes the encoder. What can fail in the encoder before the show is
  // checked here, the extension, the codecs and that the target takes a container that seeks,
  // and no file is made (the caller makes it).
  // nullptr and the reason (one line) otherwise.
  // program_folder is the running program's folder, with its trailing slash (empty: unknown).
  static std::unique_ptr<VideoEncoder> Create(const VideoSettings& settings,
                                              const std::string& program_folder, std::string& why);
  virtual ~VideoEncoder() = default;

  // True when the container goes back over what it wrote to finish it (an MP4 writes its index
  // last and moves it to the front), so it can't go to a FIFO, a socket or a terminal.
  virtual bool seeks() const = 0;
  virtual PictureFormat picture_format() const = 0;
  virtual int scale() const = 0;
  // The encoder works on earlier pictures while the next is written, so it takes them in turn
  // from a few of its own: this many, numbered from 0.
  virtual int picture_slots() const = 0;
  // The planes of the picture that AddFrames encodes next, and its number in slot. Each keeps
  // what was last written into it, so a writer that remembers what each holds writes only what
  // changed since.
  virtual std::span<const PicturePlane> Picture(int& slot) = 0;

  // Writes the file's header, the video stream and the audio stream when with_audio, into fd,
  // which stays open (the caller's) until after Finish. path names the file fd writes: an MP4
  // reads it back to move its index to the front.
  virtual bool Begin(bool with_audio, int fd, const std::string& path, std::string& why) = 0;
  virtual bool begun() const = 0;
  // Encodes the picture as the next count frames.
  virtual bool AddFrames(std::uint64_t count, std::string& why) = 0;
  // Appends sound: interleaved stereo floats at 48 kHz. Ignored without an audio stream.
  virtual bool AddAudio(std::span<const float> stereo, std::string& why) = 0;
  // Flushes the encoders and writes the rest of the file into fd.
  virtual bool Finish(std::string& why) = 0;
};

// The module's one entry point. Returns nullptr and sets why when the encoder can't be made.
using CreateVideoEncoderFn = VideoEncoder* (*)(const VideoSettings& settings, std::string& why);
inline constexpr const char* kVideoModuleName = "libtarvel_video.so";
inline constexpr const char* kVideoModuleEntry = "tarvel_create_video_encoder";

}  // namespace tarvel
