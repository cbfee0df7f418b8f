// The settings kept between runs, as text and back.
#include "player/settings.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(PlayerSettingsText, ReadsBackAsWritten) {
  PlayerSettings none;
  PlayerSettings all{.volume = 30, .muted = true, .window = WindowPlace{-20, 40, 1280, 960, true}};
  // Both structs go through the same round trip, the second with a negative x (-20) so that a sign
  // has to survive the text. The ASSERT ends the test before an empty result could be
  // dereferenced.
  for (const PlayerSettings& s : {none, all}) {
    std::string why;
    const auto read = ParseSettings(FormatSettings(s), why);
    ASSERT_TRUE(read.has_value()) << why;
    EXPECT_EQ(*read, s);
  }
}

TEST(PlayerSettingsText, AnEmptyFileIsTheDefaultsAndABrokenOneIsRefused) {
  std::string why;
  EXPECT_EQ(ParseSettings("", why), PlayerSettings{});
  EXPECT_EQ(ParseSettings("# comment\n\nvolume=50\n", why)->volume, 50);
  struct Case {
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"volume=101\n", "line 1 is not a setting"},
      {"volume=\n", "line 1 is not a setting"},
      {"muted=1\nvolume=5x\n", "line 2 is not a setting"},
      {"muted=yes\n", "line 1 is not a setting"},
      {"loudness=3\n", "line 1 is not a setting"},
      {"volume 3\n", "line 1 is not a setting"},
      {"\x7f\x45LF\x02\n", "line 1 is not a setting"},
      {"width=0\n", "line 1 is not a setting"},
      {"x=1\ny=2\n", "the window's place is incomplete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Neighbouring cases expect the same text, so a reason left from the last one could pass for
    // this one's.
    why.clear();
    EXPECT_FALSE(ParseSettings(c.text, why).has_value());
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace
}  // namespace tarvel
