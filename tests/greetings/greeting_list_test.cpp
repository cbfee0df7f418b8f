// The greeting list: its frame texts, the names' lengths and the room every text needs in the band.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "greetings/greetings.h"
#include "platform/graphics/graphics.h"
#include "tests/support/scene_fixture.h"

namespace tarvel::testing {
namespace {

using GreetingListTest = SceneTest;

TEST(GreetingList, OpensWithTheTitleEndsWithYouAndNamesFiftySixDistinctGroups) {
  EXPECT_STREQ(GreetingList.front(), "GREETINGS:");
  EXPECT_STREQ(GreetingList.back(), "You...");
  std::set<std::string_view> names;
  for (std::size_t i = 1; i + 1 < GreetingList.size(); ++i) {
    const std::string_view name = GreetingList[i];
    EXPECT_GE(name.size(), 3u) << name;
    EXPECT_LE(name.size(), 19u) << name;
    EXPECT_TRUE(names.insert(name).second) << "twice: " << name;
  }
  EXPECT_EQ(names.size(), 56u);
}

// The scroller's erase bar reaches 297 px right of where a text was last drawn and 2 px left of
// it, and covers only the band's rows 340..380: any ink outside that box would stay on the screen.
TEST_F(GreetingListTest, EveryTextsInkStaysInsideWhatTheEraseBarCovers) {
  SetTextStyle(EuroFont, HorizDir, 1);
  SetColor(15);
  constexpr int kX = 20;
  for (const char* text : GreetingList) {
    EXPECT_LT(TextWidth(text), 297) << text;
    ClearDevice();
    OutTextXY(kX, 340, text);
    const Box ink = BoxOf(15);
    ASSERT_FALSE(ink.empty()) << "no ink: " << text;
    EXPECT_EQ(CountColour(0, 0, kScreenWidth - 1, kScreenHeight - 1, 0) +
                  CountColour(0, 0, kScreenWidth - 1, kScreenHeight - 1, 15),
              static_cast<int>(kScreenPixels))
        << "ink of another colour: " << text;
    EXPECT_GE(ink.x1 - kX, -2) << text;
    EXPECT_LT(ink.x2 - kX, 297) << text;
    EXPECT_GE(ink.y1, 340) << text;
    EXPECT_LE(ink.y2, 380) << text;
  }
}

}  // namespace
}  // namespace tarvel::testing
