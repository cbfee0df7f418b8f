// Figure poses: the extent of each pose, the leg fields they read, and that they keep no state.
#include "stage/stage.h"
#include "tests/support/scene_fixture.h"

namespace tarvel::testing {
namespace {

class PosesTest : public SceneTest {
 protected:
  void Place(int legA, int legB) {
    Stage().ManX = kX;
    Stage().ManY = kY;
    Stage().LegA = static_cast<std::uint8_t>(legA);
    Stage().LegB = static_cast<std::uint8_t>(legB);
  }
  static constexpr int kX = 100;
  static constexpr int kY = 100;
};

struct PoseCase {
  const char* name;
  void (*draw)();
  int legA, legB;
  Box box;  // relative to (ManX, ManY)
};

TEST_F(PosesTest, EachPoseCoversItsExtent) {
  const PoseCase cases[] = {
      {"standing", DrawManStanding, 3, 18, {5, 6, 15, 45}},
      {"facing_right", DrawManFacingRight, 3, 18, {3, 6, 18, 45}},
      {"facing_left", DrawManFacingLeft, 10, 10, {6, 6, 14, 45}},
      {"climbing", DrawManClimbing, 5, 17, {4, 6, 16, 40}},
      {"diving", DrawManDiving, 7, 7, {0, 12, 14, 55}},
      {"swimming", DrawManSwimming, 9, 4, {11, 6, 48, 15}},
  };
  for (const PoseCase& c : cases) {
    ClearDevice();
    Place(c.legA, c.legB);
    SetColor(13);
    c.draw();
    const Box want{kX + c.box.x1, kY + c.box.y1, kX + c.box.x2, kY + c.box.y2};
    EXPECT_EQ(BoxOf(13), want) << c.name;
    EXPECT_EQ(GetColor(), 13) << c.name;
    EXPECT_EQ(Stage().ManX, kX) << c.name;
    EXPECT_EQ(Stage().LegA, c.legA) << c.name;
    WriteDebugPng(std::string("pose_") + c.name);
  }
}

TEST_F(PosesTest, WalkingLegsTakeTheLegFields) {
  // Equal legs coincide and run straight down from the hip.
  Place(10, 10);
  SetColor(13);
  DrawManFacingRight();
  for (int y = kY + 25; y <= kY + 45; ++y) EXPECT_EQ(Pixel(kX + 10, y), 13) << y;
  EXPECT_EQ(Pixel(kX + 5, kY + 45), 0);
  EXPECT_EQ(Pixel(kX + 15, kY + 45), 0);

  ClearDevice();
  Place(1, 18);
  DrawManFacingLeft();
  EXPECT_EQ(Pixel(kX + 1, kY + 45), 13);
  EXPECT_EQ(Pixel(kX + 18, kY + 45), 13);
  EXPECT_EQ(Pixel(kX + 6, kY + 22), 13);  // the left arm's end
  EXPECT_EQ(Pixel(kX + 14, kY + 26), 0);  // no right arm

  // The climbing feet keep their columns and lift by the leg fields.
  ClearDevice();
  Place(1, 18);
  DrawManClimbing();
  EXPECT_EQ(Pixel(kX + 15, kY + 44), 13);
  EXPECT_EQ(Pixel(kX + 5, kY + 27), 13);
  EXPECT_EQ(BoxOf(13).y2, kY + 44);
}

TEST_F(PosesTest, SwimmerUsesHalfLegsForTheLegsAndFullForTheArms) {
  Place(9, 5);  // halves 4 and 2
  SetColor(13);
  DrawManSwimming();
  EXPECT_EQ(Pixel(kX + 11, kY + 15), 13);  // leg end: Y+11 + 9/2
  EXPECT_EQ(Pixel(kX + 12, kY + 14), 13);  // leg end: Y+12 + 5/2
  EXPECT_EQ(Pixel(kX + 39, kY + 15), 13);  // arm end: X+30 + 9
  EXPECT_EQ(Pixel(kX + 38, kY + 15), 13);  // arm end: X+33 + 5
}

TEST_F(PosesTest, DivingIgnoresTheLegFields) {
  Place(1, 1);
  SetColor(13);
  DrawManDiving();
  const auto first = CopyFrame();
  ClearDevice();
  Place(18, 18);
  DrawManDiving();
  EXPECT_TRUE(DiffFrames(first, CopyFrame()).empty());
}

TEST_F(PosesTest, DrawingAgainInTheBackgroundColourRestoresPlainGround) {
  for (void (*draw)() : {DrawManStanding, DrawManFacingRight, DrawManFacingLeft, DrawManClimbing,
                         DrawManDiving, DrawManSwimming}) {
    SetFillStyle(SolidFill, 2);
    Bar(0, 0, 639, 479);
    const auto grass = CopyFrame();
    Place(7, 14);
    SetColor(13);
    draw();
    EXPECT_FALSE(DiffFrames(grass, CopyFrame()).empty());
    SetColor(2);
    draw();
    EXPECT_TRUE(DiffFrames(grass, CopyFrame()).empty());
  }
}

}  // namespace
}  // namespace tarvel::testing
