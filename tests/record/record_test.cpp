// Recording the show as a video (--record), checked from outside as a viewer would: ffprobe for
// the streams, their sizes, rates, frame counts and durations; ffmpeg to decode pictures and
// sound, compared with the snapshots and the music player's own rendering of the same show times.
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <type_traits>

#include "music/module_player.h"
#include "music/resident_player.h"
#include "record/video_encoder.h"
#include "record/video_recorder.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"
#include "tests/support/trace_reader.h"

extern char** environ;

namespace tarvel::testing {
namespace {

namespace fs = std::filesystem;

// Runs a program (looked up on PATH) in dir without a shell, its output caught in files.
Ran Spawn(const std::vector<std::string>& args, const std::string& dir) {
  const Ran r = SpawnAndWait(args, dir, "spawn-out.txt", "spawn-err.txt");
  std::remove((dir + "/spawn-out.txt").c_str());
  std::remove((dir + "/spawn-err.txt").c_str());
  return r;
}

// One stream or the format, as ffprobe reports it.
using Fields = std::map<std::string, std::string>;
struct Probe {
  std::vector<Fields> streams;
  Fields format;
  const Fields* Stream(const std::string& type) const {
    for (const Fields& s : streams)
      if (s.at("codec_type") == type) return &s;
    return nullptr;
  }
  double duration() const { return std::stod(format.at("duration")); }
};

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  // The default music beside the show, as in a real run.
  void WithMusic() { fs::copy_file(DefaultTune(), Path("msx2.s3m")); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // The show with these arguments and a trace; show_end_ms_ is where the show ended.
  Ran Show(std::vector<std::string> args) {
    args.insert(args.begin(), {ShowBinary(), "--trace", "t.tsv"});
    Ran r = Spawn(args, dir_);
    const std::vector<TraceLine> trace = ReadTrace(Path("t.tsv"));
    show_end_ms_ = trace.empty() ? 0 : trace.back().t;
    return r;
  }

  Probe ProbeFile(const std::string& name) {
    const Ran r = Spawn({"ffprobe", "-v", "error", "-count_packets", "-show_entries",
                         "stream=codec_type,codec_name,pix_fmt,width,height,r_frame_rate,"
                         "sample_rate,channels,nb_read_packets:format=duration",
                         "-of", "compact", name},
                        dir_);
    EXPECT_EQ(r.code, 0) << r.err;
    Probe p;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream items(line);
      std::string section, item;
      std::getline(items, section, '|');
      Fields f;
      while (std::getline(items, item, '|')) {
        const std::size_t eq = item.find('=');
        f[item.substr(0, eq)] = item.substr(eq + 1);
      }
      // An MP4 holds its chapters in a track of their own, a data stream: not a medium.
      if (section == "stream" && f["codec_type"] != "data") p.streams.push_back(f);
      if (section == "format") p.format = f;
    }
    return p;
  }

  // Decodes the audio of a recording: interleaved stereo at 48 kHz, as floats or 16-bit.
  template <typename Sample>
  std::vector<Sample> DecodeSound(const std::string& name) {
    const bool f32 = std::is_same_v<Sample, float>;
    const Ran r =
        Spawn({"ffmpeg", "-v", "error", "-i", name, "-map", "0:a", "-ac", "2", "-ar", "48000", "-f",
               f32 ? "f32le" : "s16le", "-c:a", f32 ? "pcm_f32le" : "pcm_s16le", "-y", "sound.raw"},
              dir_);
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string bytes = Slurp(Path("sound.raw"));
    std::vector<Sample> s(bytes.size() / sizeof(Sample));
    std::memcpy(s.data(), bytes.data(), s.size() * sizeof(Sample));
    return s;
  }

  // The music player's own offline rendering of show time [0, end_ms) of the default music.
  std::vector<float> PlayersSound(std::uint64_t end_ms) {
    ResidentPlayer player;
    EXPECT_TRUE(player.Start(Path("msx2.s3m"), 0));
    std::vector<float> sound;
    player.RenderShowTime(0, end_ms, sound);
    return sound;
  }

  std::uint64_t frames_at_60() const { return FirstFrameAt(show_end_ms_, 60); }

  const ScratchDir scratch_;
  const std::string dir_ = scratch_.path();
  std::uint64_t show_end_ms_ = 0;
};

struct ContainerCase {
  const char* file;
  bool lossless;
  const char* video_codec;
  const char* pix_fmt;
  const char* audio_codec;
};

TEST_F(RecordTest, AnEscapedRunFillsEveryContainerFromTheStartToWhereTheShowEnded) {
  WithMusic();
  for (const ContainerCase& c : {
           ContainerCase{"a.mp4", false, "h264", "yuv420p", "aac"},
           ContainerCase{"a.mkv", false, "h264", "yuv420p", "aac"},
           ContainerCase{"a.webm", false, "vp9", "yuv420p", "opus"},
           ContainerCase{"l.mkv", true, "ffv1", "bgr0", "flac"},
           ContainerCase{"l.mp4", true, "h264", "gbrp", "aac"},
           ContainerCase{"l.webm", true, "vp9", "gbrp", "opus"},
       }) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> args = {"--record", c.file,   "--record-scale",
                                     "1",        "--keys", "3000:esc"};
    if (c.lossless) args.push_back("--lossless");
    const Ran r = Show(args);
    EXPECT_EQ(r.code, 1);  // the escape's own code
    EXPECT_EQ(r.err, "");  // and no progress bar off a terminal
    ASSERT_GT(show_end_ms_, 5000u);

    const Probe p = ProbeFile(c.file);
    ASSERT_EQ(p.streams.size(), 2u);
    const Fields* v = p.Stream("video");
    const Fields* a = p.Stream("audio");
    ASSERT_TRUE(v && a);
    EXPECT_EQ(v->at("codec_name"), c.video_codec);
    EXPECT_EQ(v->at("pix_fmt"), c.pix_fmt);
    EXPECT_EQ(v->at("width"), "640");
    EXPECT_EQ(v->at("height"), "480");
    EXPECT_EQ(v->at("r_frame_rate"), "60/1");
    EXPECT_EQ(std::stoull(v->at("nb_read_packets")), frames_at_60());
    EXPECT_EQ(a->at("codec_name"), c.audio_codec);
    EXPECT_EQ(a->at("sample_rate"), "48000");
    EXPECT_EQ(a->at("channels"), "2");
    EXPECT_NEAR(p.duration(), static_cast<double>(show_end_ms_) / 1000.0, 1.0 / 60);
  }
}

// Everything written into the FIFO at path while body runs, read as it comes.
std::string ReadFifoWhile(const std::string& path, const std::function<void()>& body) {
  // Open without waiting for a writer, so that the program's open doesn't wait either.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  std::atomic<bool> done = false;
  std::string got;
  std::thread reader([&] {
    char buf[1 << 16];
    for (;;) {
      const bool writer_gone = done;  // before the read: then an empty read is the end
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n > 0) {
        got.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 && writer_gone) {
        return;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
  });
  body();
  done = true;
  reader.join();
  ::close(fd);
  return got;
}

// An MP4 goes back over its file to finish it; Matroska and WebM are written front to back.
TEST_F(RecordTest, AnMp4OnAFifoIsRefusedBeforeTheShowAndMkvAndWebmGoThroughOne) {
  WithMusic();
  ASSERT_EQ(::mkfifo(Path("fifo.mp4").c_str(), 0644), 0);
  Ran r;
  const std::string mp4 = ReadFifoWhile(Path("fifo.mp4"), [&] {
    r = Spawn({ShowBinary(), "--record", "fifo.mp4", "--keys", "3000:esc"}, dir_);
  });
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");  // the show never started
  EXPECT_EQ(r.err,
            "tarvel: cannot record to fifo.mp4: this container needs a file it can seek in, not a "
            "FIFO, a socket or a terminal (.mkv and .webm do without)\n");
  EXPECT_EQ(mp4.size(), 0u);

  for (const char* name : {"fifo.mkv", "fifo.webm"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(::mkfifo(Path(name).c_str(), 0644), 0);
    const std::string video = ReadFifoWhile(Path(name), [&] {
      r = Show({"--record", name, "--record-scale", "1", "--keys", "3000:esc"});
    });
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string copy = std::string("copy.") + (name + 5);
    std::ofstream(Path(copy), std::ios::binary) << video;
    const Probe p = ProbeFile(copy);
    ASSERT_EQ(p.streams.size(), 2u);
    const Fields* v = p.Stream("video");
    ASSERT_TRUE(v);
    EXPECT_EQ(std::stoull(v->at("nb_read_packets")), frames_at_60());
  }
}

TEST_F(RecordTest, AWholeRunIs15344FramesAt60AndHasNoSoundWithoutMusic) {
  const Ran r = Show({"--record", "w.mp4", "--record-scale", "1"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(show_end_ms_, 255725u);
  const Probe p = ProbeFile("w.mp4");
  ASSERT_EQ(p.streams.size(), 1u);  // no music played: no audio stream
  const Fields* v = p.Stream("video");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->at("nb_read_packets"), "15344");
  EXPECT_EQ(v->at("r_frame_rate"), "60/1");
  // Frame times 0 to 255.7167 s, each shown for 1/60 s.
  EXPECT_GE(p.duration(), 255.725);
  EXPECT_LE(p.duration(), 255.725 + 1.0 / 60);
}

// The RGB pixels of a snapshot, each repeated scale times across and down.
std::vector<std::uint8_t> ScaledSnapshot(const std::string& path, int scale) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<std::uint8_t> rgb;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return rgb;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> small(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, small.data(), 0, nullptr)) return rgb;
  const std::size_t w = image.width, h = image.height;
  const auto s = static_cast<std::size_t>(scale);
  rgb.resize(w * h * 3 * s * s);
  for (std::size_t y = 0; y < h * s; ++y)
    for (std::size_t x = 0; x < w * s; ++x)
      for (std::size_t c = 0; c < 3; ++c)
        rgb[(y * w * s + x) * 3 + c] = small[((y / s) * w + x / s) * 3 + c];
  return rgb;
}

TEST_F(RecordTest, ALosslessRecordingHoldsTheSnapshotsPixelForPixelAndThePlayersSound) {
  WithMusic();
  // At 15 frames a second frame k shows show time k * 66.67 ms. By the frame rule the snapshot of
  // the millisecond it falls in is its picture; by the raster scan too, for frames whose refresh
  // sees no change (all but frame 0, which falls on the opening flash). The frames chosen cover
  // the opening, the cards and the last frame.
  const int fps = 15;
  for (const char* rule : {"frame", "scan"}) {
    SCOPED_TRACE(rule);
    const bool scan = std::string(rule) == "scan";
    std::vector<int> frames = {0, 1, 4, 9, 16, 30, 45, 57, 70, 81};
    if (scan) frames.erase(frames.begin());
    std::string at, select;
    for (int k : frames) {
      // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "..." + string here.
      if (!at.empty()) at += ',';
      at += std::to_string(k * 1000 / fps);
      if (!select.empty()) select += '+';
      select += "eq(n\\,";
      select += std::to_string(k);
      select += ')';
    }
    const Ran r = Show({"--record", "l.mkv", "--lossless", "--fps", std::to_string(fps), "--keys",
                        "3000:esc", "--snapshot-at", at, "--display", rule});
    ASSERT_EQ(r.code, 1) << r.err;
    ASSERT_EQ(FirstFrameAt(show_end_ms_, fps), 82u)
        << "the last frame chosen is no longer the last";
    const Probe probe = ProbeFile("l.mkv");
    ASSERT_NE(probe.Stream("video"), nullptr);
    EXPECT_EQ(probe.Stream("video")->at("nb_read_packets"), "82");

    const Ran d =
        Spawn({"ffmpeg", "-v", "error", "-i", "l.mkv", "-vf", "select=" + select, "-fps_mode",
               "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-y", "frames.rgb"},
              dir_);
    ASSERT_EQ(d.code, 0) << d.err;
    const std::string decoded = Slurp(Path("frames.rgb"));
    const std::size_t frame_bytes = std::size_t{1280} * 960 * 3;
    ASSERT_EQ(decoded.size(), frames.size() * frame_bytes);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const std::string png = Path("at-" + std::to_string(frames[i] * 1000 / fps) + ".png");
      const std::vector<std::uint8_t> want = ScaledSnapshot(png, 2);
      ASSERT_EQ(want.size(), frame_bytes) << png;
      EXPECT_EQ(std::memcmp(decoded.data() + i * frame_bytes, want.data(), frame_bytes), 0)
          << "frame " << frames[i];
    }
  }

  // The sound is FLAC: the player's rendering, from the exec that starts the music to where the
  // show ended, in 16 bits.
  const std::vector<std::int16_t> sound = DecodeSound<std::int16_t>("l.mkv");
  const std::vector<float> want = PlayersSound(show_end_ms_);
  ASSERT_EQ(sound.size(), want.size());
  ASSERT_EQ(want.size(), show_end_ms_ * 48 * 2);
  std::size_t differ = 0;
  for (std::size_t i = 0; i < want.size(); ++i) differ += sound[i] != AudioSample16(want[i]);
  EXPECT_EQ(differ, 0u);
}

TEST_F(RecordTest, RepeatedFramesInH264AreThePictureBeforeAndEveryFrameDecodesCleanly) {
  // Frames that repeat the one before are written without x264, as P pictures that skip every
  // macroblock, and x264's pictures are renumbered around them. A lossless MP4 must decode frame
  // for frame to the lossless Matroska of the same run (FFV1 codes every frame itself), and every
  // H.264 file must decode with no error at all, keyframes no more than 250 frames apart.
  for (const char* file : {"l.mp4", "l.mkv", "a.mp4", "a.mkv"}) {
    std::vector<std::string> args = {"--record", file, "--record-scale", "1", "--keys", "8000:esc"};
    if (file[0] == 'l') args.push_back("--lossless");
    const Ran r = Show(args);
    ASSERT_EQ(r.code, 1) << file << ": " << r.err;
  }
  auto frame_md5s = [&](const std::string& file) {
    const Ran d = Spawn({"ffmpeg", "-v", "error", "-i", file, "-map", "0:v", "-pix_fmt", "rgb24",
                         "-f", "framemd5", "-y", file + ".md5"},
                        dir_);
    EXPECT_EQ(d.code, 0) << d.err;
    std::vector<std::string> sums;
    std::istringstream lines(Slurp(Path(file + ".md5")));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line[0] != '#') sums.push_back(line.substr(line.rfind(',') + 1));
    return sums;
  };
  const std::vector<std::string> want = frame_md5s("l.mkv");
  ASSERT_EQ(want.size(), frames_at_60());
  EXPECT_EQ(frame_md5s("l.mp4"), want);

  for (const char* file : {"l.mp4", "a.mp4", "a.mkv"}) {
    SCOPED_TRACE(file);
    const Ran d = Spawn({"ffmpeg", "-v", "error", "-xerror", "-err_detect", "explode", "-i", file,
                         "-map", "0:v", "-f", "null", "-"},
                        dir_);
    EXPECT_EQ(d.code, 0);
    EXPECT_EQ(d.err, "");
    // Decoders forgive a wrong frame_num; the stream must still have each right. Pictures are
    // numbered by frame_num alone here: an IDR picture is 0, every other follows the last
    // reference picture by one, modulo 2^(log2_max_frame_num_minus4 + 4).
    const Ran h = Spawn({"ffmpeg", "-v", "trace", "-i", file, "-map", "0:v", "-c", "copy", "-bsf:v",
                         "trace_headers", "-f", "null", "-"},
                        dir_);
    ASSERT_EQ(h.code, 0);
    auto value = [](const std::string& line) {
      return std::stoi(line.substr(line.rfind('=') + 1));
    };
    std::istringstream trace(h.err);
    int modulo = 0, ref = 0, type = 0, last_ref = -1, slices = 0;
    for (std::string line; std::getline(trace, line);) {
      if (line.find("[trace_headers") == std::string::npos) continue;
      if (line.find(" log2_max_frame_num_minus4 ") != std::string::npos) modulo = 16 << value(line);
      if (line.find(" nal_ref_idc ") != std::string::npos) ref = value(line);
      if (line.find(" nal_unit_type ") != std::string::npos) type = value(line);
      if (line.find(" frame_num ") == std::string::npos || (type != 1 && type != 5)) continue;
      ASSERT_GT(modulo, 0);
      const int expected = type == 5 ? 0 : (last_ref + 1) % modulo;
      ASSERT_EQ(value(line), expected) << "slice " << slices;
      if (ref != 0) last_ref = expected;
      ++slices;
    }
    EXPECT_EQ(static_cast<std::uint64_t>(slices), frames_at_60());
    const Ran p = Spawn({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                         "packet=flags,size", "-of", "csv=p=0", file},
                        dir_);
    ASSERT_EQ(p.code, 0) << p.err;
    std::istringstream lines(p.out);
    std::size_t frame = 0, last_key = 0, repeats = 0;
    for (std::string line; std::getline(lines, line); ++frame) {
      if (line.find('K') != std::string::npos) {
        EXPECT_LE(frame - last_key, 250u) << "frame " << frame;
        last_key = frame;
      }
      // A repeat is a slice header and one skip run: a dozen bytes.
      if (std::stoul(line) < 32) ++repeats;
    }
    EXPECT_EQ(frame, frames_at_60());
    EXPECT_LE(frame - last_key, 250u);
    EXPECT_GT(repeats, frame / 20) << "no repeats were written: this test checks nothing";
  }
}

TEST_F(RecordTest, EachFlashShowsItsThreeColoursAsBandsWhereTheBeamDrewThem) {
  // A flash is three states of 10 ms. By the raster scan each shows as a band of rows: row y of
  // refresh k (frame k at 60 fps) shows the state that stands at (525 k + y) * 2 / 63 ms. The
  // expected rows come from the trace's delays and the snapshot of each state; every row of every
  // frame that a flash reaches is compared.
  const std::string esc = "16000:esc";  // the first four cards and their flashes
  const TracedRun plan = PlayHeadless(dir_, "--keys " + esc);
  struct Span {
    std::uint64_t begin, end;
  };
  std::vector<Span> delays;
  for (const TraceLine& l : EventsNamed(plan.trace, "delay"))
    delays.push_back({l.t, l.t + std::stoull(l.arg)});
  auto shown_at_slot = [&](std::uint64_t slot) -> const Span* {
    for (const Span& d : delays)
      if (63 * d.begin <= 2 * slot && 2 * slot < 63 * d.end) return &d;
    return nullptr;
  };
  std::vector<std::uint64_t> frames;
  std::vector<Span> flashes;
  for (std::size_t i = 0; i + 2 < delays.size(); ++i) {
    if (delays[i].end - delays[i].begin != 10 || delays[i + 1].end - delays[i + 1].begin != 10 ||
        delays[i + 2].end - delays[i + 2].begin != 10)
      continue;
    flashes.push_back({delays[i].begin, delays[i + 2].end});
    for (std::uint64_t k = delays[i].begin * 60 / 1000; k <= delays[i + 2].end * 60 / 1000; ++k)
      frames.push_back(k);
    i += 2;
  }
  ASSERT_EQ(flashes.size(), 4u);
  std::set<std::uint64_t> states;
  for (std::uint64_t k : frames)
    for (std::uint64_t y = 0; y < 480; ++y) states.insert(shown_at_slot(k * 525 + y)->begin);
  // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "..." + string here.
  std::string at, select;
  for (std::uint64_t t : states) {
    if (!at.empty()) at += ',';
    at += std::to_string(t);
  }
  for (std::uint64_t k : frames) {
    if (!select.empty()) select += '+';
    select += "eq(n\\,";
    select += std::to_string(k);
    select += ')';
  }

  const Ran r = Show({"--record", "flash.mkv", "--lossless", "--record-scale", "1", "--keys", esc,
                      "--snapshot-at", at});
  ASSERT_EQ(r.code, 1) << r.err;
  const Ran d =
      Spawn({"ffmpeg", "-v", "error", "-i", "flash.mkv", "-vf", "select=" + select, "-fps_mode",
             "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-y", "frames.rgb"},
            dir_);
  ASSERT_EQ(d.code, 0) << d.err;
  const std::string decoded = Slurp(Path("frames.rgb"));
  const std::size_t row_bytes = 640 * 3;
  ASSERT_EQ(decoded.size(), frames.size() * 480 * row_bytes);
  std::map<std::uint64_t, std::vector<std::uint8_t>> snapshots;
  for (std::uint64_t t : states)
    snapshots[t] = ScaledSnapshot(Path("at-" + std::to_string(t) + ".png"), 1);
  for (const Span& flash : flashes) {
    std::set<std::uint64_t> seen;  // the flash's states that some row shows
    for (std::size_t f = 0; f < frames.size(); ++f) {
      for (std::uint64_t y = 0; y < 480; ++y) {
        const std::uint64_t state = shown_at_slot(frames[f] * 525 + y)->begin;
        if (state >= flash.begin && state < flash.end) seen.insert(state);
        ASSERT_EQ(std::memcmp(decoded.data() + (f * 480 + y) * row_bytes,
                              snapshots[state].data() + y * row_bytes, row_bytes),
                  0)
            << "frame " << frames[f] << " row " << y << " should show the state at " << state;
      }
    }
    EXPECT_EQ(seen.size(), 3u) << "the flash at " << flash.begin << " lost a colour";
  }
}

TEST_F(RecordTest, LossySoundFollowsThePlayerSampleForSample) {
  WithMusic();
  for (const char* file : {"s.mp4", "s.webm"}) {
    SCOPED_TRACE(file);
    const Ran r = Show({"--record", file, "--record-scale", "1", "--keys", "3000:esc"});
    ASSERT_EQ(r.code, 1) << r.err;
    const std::vector<float> sound = DecodeSound<float>(file);
    const std::vector<float> want = PlayersSound(show_end_ms_);
    // The codec may pad the end to its last frame; the start is where the music started.
    ASSERT_GE(sound.size(), want.size());
    EXPECT_LE(sound.size(), want.size() + 2 * 2048);
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
      signal += double{want[i]} * want[i];
      noise += (double{want[i]} - sound[i]) * (double{want[i]} - sound[i]);
    }
    ASSERT_GT(signal, 0);
    EXPECT_GT(10 * std::log10(signal / noise), 20.0);
  }
}

TEST_F(RecordTest, ErrorsBeforeTheShowAreOneLineWithCode2AndLeaveNoFile) {
  fs::create_directory(Path("taken.mkv"));
  for (const char* target : {"no/such/dir/a.mp4", "a.avi", "noextension", "taken.mkv"}) {
    SCOPED_TRACE(target);
    const Ran r = Spawn({ShowBinary(), "--record", target}, dir_);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");  // the show never started
    EXPECT_EQ(r.err.rfind(std::string("tarvel: cannot record to ") + target + ": ", 0), 0u)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"taken.mkv"});
  }
}

TEST_F(RecordTest, AProgramWithoutItsVideoModuleSaysSoAndStillPlays) {
  // The encoder is loaded from the program's own folder only: a copy of the program elsewhere
  // finds none, even with a module in the current directory.
  fs::create_directory(Path("bin"));
  fs::copy_file(ShowBinary(), Path("bin/tarvel"));
  fs::permissions(Path("bin/tarvel"), fs::perms::owner_all);
  const fs::path module = fs::path(ShowBinary()).parent_path() / "libtarvel_video.so";
  ASSERT_TRUE(fs::exists(module));
  fs::copy_file(module, Path("libtarvel_video.so"));
  const Ran r = Spawn({Path("bin/tarvel"), "--record", "a.mp4"}, dir_);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err.rfind("tarvel: cannot record to a.mp4: video recording is not available (", 0),
            0u)
      << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_FALSE(fs::exists(Path("a.mp4")));

  const Ran headless = Spawn({Path("bin/tarvel"), "--headless", "--keys", "100:esc"}, dir_);
  EXPECT_EQ(headless.code, 1) << headless.err;
}

// The package only recommends FFmpeg's libraries: without them the module is there but can't
// load, and the run says which library is missing and that recording needs FFmpeg's.
TEST_F(RecordTest, AVideoModuleWithoutFfmpegsLibrariesSaysWhatIsMissing) {
  fs::create_directory(Path("bin"));
  fs::copy_file(ShowBinary(), Path("bin/tarvel"));
  fs::permissions(Path("bin/tarvel"), fs::perms::owner_all);
  fs::copy_file(TARVEL_MODULE_MISSING_LIBRARY, Path("bin/libtarvel_video.so"));
  const Ran r = Spawn({Path("bin/tarvel"), "--record", "a.mkv"}, dir_);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err,
            "tarvel: cannot record to a.mkv: video recording needs FFmpeg's libraries (libavcodec, "
            "libavformat, libavutil), and one is missing: libtarvel_gone_library.so: cannot open "
            "shared object file: No such file or directory\n");
  EXPECT_FALSE(fs::exists(Path("a.mkv")));
}

TEST_F(RecordTest, AFailureWhileWritingEndsWithCode3AndLeavesTheLinkItWroteThrough) {
  // A device is written directly; the link that names it is the user's and stays.
  fs::create_symlink("/dev/full", Path("full.mp4"));
  const Ran r = Spawn({ShowBinary(), "--record", "full.mp4", "--keys", "3000:esc"}, dir_);
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("tarvel: recording full.mp4 failed: "), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path("full.mp4"))));
  EXPECT_EQ(fs::read_symlink(Path("full.mp4")), "/dev/full");
}

}  // namespace
}  // namespace tarvel::testing
