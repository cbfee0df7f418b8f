// Recording a clip (--start, --end): its frames and its sound are the whole recording's of that
// span, picture for picture and sample for sample (FFV1 and FLAC are exact), and every recording
// lists the chapters it holds, named as a viewer reads them, in MKV and MP4 alike. The reference
// is a recording from the show's start that goes on well past the clip, so that none of its own
// edges falls in the span compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "display/flash_reducer.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace tarvel::testing {
namespace {

namespace fs = std::filesystem;

class ClipTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy_file(DefaultTune(), dir_ / "msx2.s3m"); }

  Ran Run(const std::vector<std::string>& args) {
    return SpawnAndWait(args, dir_.path(), "out.txt", "err.txt");
  }
  void Record(const std::string& file, std::vector<std::string> args) {
    args.insert(args.begin(), {ShowBinary(), "--record", file, "--record-scale", "1"});
    const Ran r = Run(args);
    ASSERT_EQ(r.code, 0) << r.err;
  }
  // The MD5 of each decoded picture, in order.
  std::vector<std::string> FrameHashes(const std::string& file) {
    const Ran r = Run({"ffmpeg", "-v", "error", "-i", file, "-map", "0:v", "-f", "framemd5", "-"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> hashes;
    std::istringstream lines(Slurp(dir_ / "out.txt"));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line[0] != '#') hashes.push_back(line.substr(line.rfind(',') + 2));
    }
    return hashes;
  }
  // The decoded sound as 16-bit stereo bytes.
  std::string Sound(const std::string& file) {
    const Ran r =
        Run({"ffmpeg", "-v", "error", "-i", file, "-map", "0:a", "-f", "s16le", "-y", "sound.raw"});
    EXPECT_EQ(r.code, 0) << r.err;
    return Slurp(dir_ / "sound.raw");
  }
  std::vector<std::string> ChapterTitles(const std::string& file) {
    const Ran r = Run({"ffprobe", "-v", "error", "-show_entries",
                       "chapter=start_time,end_time:"
                       "chapter_tags=title",
                       "-of", "csv=p=0", file});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> rows;
    std::istringstream lines(Slurp(dir_ / "out.txt"));
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    return rows;
  }

  const ScratchDir dir_;
};

TEST_F(ClipTest, AClipsFramesAndSoundAreTheWholeRecordingsOfItsSpan) {
  // Two seconds over day 0's opening run of 5 ms colours, by the raster scan at 60 fps.
  Record("whole.mkv", {"--lossless", "--end", "23000"});
  Record("clip.mkv", {"--lossless", "--start", "20000", "--end", "22000"});
  const std::vector<std::string> whole = FrameHashes("whole.mkv");
  const std::vector<std::string> clip = FrameHashes("clip.mkv");
  // Frames 1200 (20 s) to 1319, the last one the beam finished by 22 s.
  ASSERT_EQ(clip.size(), 120u);
  ASSERT_GE(whole.size(), 1320u);
  EXPECT_EQ(clip, std::vector<std::string>(whole.begin() + 1200, whole.begin() + 1320));
  // The sound from 20 s to 22 s, sample for sample.
  const std::string whole_sound = Sound("whole.mkv");
  const std::string clip_sound = Sound("clip.mkv");
  ASSERT_EQ(clip_sound.size(), std::size_t{2 * 48000 * 4});
  EXPECT_TRUE(whole_sound.compare(20 * 48000 * 4, clip_sound.size(), clip_sound) == 0);
}

TEST_F(ClipTest, EveryRecordingListsTheChaptersItHolds) {
  for (const char* file : {"c.mkv", "c.mp4"}) {
    // From 20 s to day 1's start at 34.92 s: the last frame the beam finished is 895 frames
    // in, so the picture, and the last chapter, ends at 14.9167 s.
    Record(file, {"--start", "20000", "--end", "day1"});
    EXPECT_EQ(ChapterTitles(file),
              (std::vector<std::string>{"0.000000,1.090000,Titles", "1.090000,14.916000,Day 0"}))
        << file;
  }
}

// --reduce-flashes changes a lossless recording only inside the show's flash holds, where each
// frame is the one before the hold: the title cards' three and day 0's opening. Frame k at 60
// fps is refresh k.
TEST_F(ClipTest, ReducedFlashesDifferOnlyInsideTheHolds) {
  for (const auto& [start, end] : {std::pair<std::uint64_t, std::uint64_t>{0, 10000},
                                   std::pair<std::uint64_t, std::uint64_t>{20000, 22000}}) {
    const std::vector<std::string> span = {"--lossless", "--start", std::to_string(start), "--end",
                                           std::to_string(end)};
    Record("plain.mkv", span);
    std::vector<std::string> reducing = span;
    reducing.push_back("--reduce-flashes");
    Record("reduced.mkv", reducing);
    const std::vector<std::string> plain = FrameHashes("plain.mkv");
    const std::vector<std::string> reduced = FrameHashes("reduced.mkv");
    ASSERT_EQ(plain.size(), reduced.size());
    const std::uint64_t first = start * 60 / 1000;
    std::size_t held = 0, changed = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      const std::uint64_t refresh = first + i;
      const RefreshSpan* hold = nullptr;
      for (const RefreshSpan& h : ShowFlashHolds())
        if (h.first <= refresh && refresh < h.end) hold = &h;
      if (hold == nullptr) {
        EXPECT_EQ(reduced[i], plain[i]) << "refresh " << refresh;
        continue;
      }
      ++held;
      changed += reduced[i] != plain[i] ? 1 : 0;
      ASSERT_GT(hold->first, first);
      EXPECT_EQ(reduced[i], plain[hold->first - 1 - first]) << "refresh " << refresh;
    }
    EXPECT_GT(held, 0u) << start;
    EXPECT_GT(changed, 0u) << start;
  }
}

}  // namespace
}  // namespace tarvel::testing
