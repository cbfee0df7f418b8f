// Backdrop: colour run, layout pixels, drawing state left, and the sun fill for every position.
#include <cmath>
#include <vector>

#include "stage/stage.h"
#include "tests/support/scene_fixture.h"

namespace tarvel::testing {
namespace {

class BackdropTest : public SceneTest {};

TEST_F(BackdropTest, FlashesFifteenBackgroundsAndEndsOnLightBlue) {
  FrameSampler& sampler = Sample();
  Stage().Aux = 100;
  DrawBackdrop();
  ASSERT_EQ(sampler.samples.size(), 15u);
  for (std::size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(sampler.samples[i].ms, 5u);
    EXPECT_EQ(sampler.samples[i].bk, static_cast<int>(i));
  }
  EXPECT_EQ(recorder().delay_total_ms(), 75u);
  EXPECT_EQ(GetBkColor(), 9);
  EXPECT_EQ(GetColor(), 10);
  WriteDebugPng("backdrop");
}

TEST_F(BackdropTest, LaysOutSkyGrassEdgesPoolSunCloudsAndLabel) {
  Stage().Aux = 100;
  DrawBackdrop();

  EXPECT_EQ(Pixel(10, 10), 0);    // sky
  EXPECT_EQ(Pixel(300, 378), 0);  // last sky row
  EXPECT_EQ(Pixel(10, 420), 2);   // grass
  EXPECT_EQ(Pixel(100, 470), 2);

  // Both grass edges are dashed: light green with green gaps; the bottom one is 2 rows on the
  // screen (its third row lies below it), the top one row 379.
  for (int y : {379, 478, 479}) {
    int green = 0, light = 0;
    for (int x = 0; x < 640; ++x) {
      const int p = Pixel(x, y);
      green += p == 2;
      light += p == 10;
      EXPECT_TRUE(p == 2 || p == 10) << x << "," << y;
    }
    EXPECT_GT(green, 100) << y;
    EXPECT_GT(light, 100) << y;
  }
  for (int x = 0; x < 640; x += 7) EXPECT_EQ(Pixel(x, 380), 2) << x;
  for (int x = 0; x < 360; x += 7) EXPECT_EQ(Pixel(x, 477), 2) << x;

  // Pool: light green rim at its extremes, blue hatching alternating with background inside.
  EXPECT_EQ(Pixel(370, 428), 10);
  EXPECT_EQ(Pixel(630, 428), 10);
  EXPECT_EQ(Pixel(500, 388), 10);
  EXPECT_EQ(Pixel(500, 468), 10);
  EXPECT_EQ(Pixel(369, 428), 2);
  int blue = 0, background = 0;
  for (int x = 460; x < 540; ++x) {
    const int p = Pixel(x, 428);
    blue += p == 1;
    background += p == 0;
    EXPECT_TRUE(p == 0 || p == 1) << x;
  }
  EXPECT_GT(blue, 10);
  EXPECT_GT(background, 10);

  // Sun: grey ring, interleaved yellow and background inside.
  EXPECT_EQ(Pixel(140, 60), 7);
  EXPECT_EQ(Pixel(60, 60), 7);
  EXPECT_EQ(Pixel(100, 20), 7);
  EXPECT_EQ(Pixel(100, 100), 7);
  int yellow = 0, sky = 0;
  for (int y = 50; y < 70; ++y) {
    for (int x = 90; x < 110; ++x) {
      yellow += Pixel(x, y) == 14;
      sky += Pixel(x, y) == 0;
    }
  }
  EXPECT_GT(yellow, 100);
  EXPECT_GT(sky, 100);
  EXPECT_EQ(yellow + sky, 400);

  // Clouds are white away from the label; their extent is x 420..635, y 196..300.
  EXPECT_EQ(Pixel(440, 280), 15);
  EXPECT_EQ(Pixel(600, 290), 15);
  EXPECT_EQ(Pixel(420, 250), 15);
  EXPECT_EQ(Pixel(635, 255), 15);
  EXPECT_EQ(Pixel(419, 250), 0);
  EXPECT_EQ(Pixel(636, 255), 0);
  EXPECT_EQ(Pixel(545, 195), 0);
  EXPECT_EQ(Pixel(600, 301), 0);

  // Label: red text over its shadow, the same text 3 px right and 2 px down in index 0, which
  // shows light blue on the white clouds.
  int red = 0, shadow = 0;
  for (int y = 205; y < 260; ++y) {
    for (int x = 445; x < 580; ++x) {
      if (Pixel(x, y) != 4) continue;
      ++red;
      const int under = Pixel(x + 3, y + 2);
      EXPECT_TRUE(under == 0 || under == 4) << x << "," << y;
      shadow += under == 0;
    }
  }
  EXPECT_GT(red, 50);
  EXPECT_GT(shadow, red / 2);
  // The label keeps left of x 580, where the day draws its character.
  const Box label = BoxOf(4);
  EXPECT_GE(label.x1, 450);
  EXPECT_LT(label.x2, 580);
  EXPECT_GE(label.y1, 210);
}

// The clouds in drawing order: centre and radii.
struct Cloud {
  int x, y, rx, ry;
};
constexpr Cloud kClouds[] = {
    {440, 250, 20, 35}, {475, 240, 40, 44}, {510, 250, 30, 40},
    {530, 250, 20, 30}, {545, 235, 40, 39}, {600, 255, 35, 45},
};

// Each cloud of the table, drawn alone as the solid white ellipse it must be, shows white in the
// backdrop wherever the label does not cover it, and the backdrop has no white beyond them. Every
// cloud has pixels that no other cloud covers, so each entry of the table is pinned.
TEST_F(BackdropTest, DrawsEveryCloudOfTheTable) {
  std::vector<PixelSet> clouds;
  for (const Cloud& c : kClouds) {
    ClearDevice();
    SetColor(15);
    SetFillStyle(SolidFill, 15);
    FillEllipse(c.x, c.y, c.rx, c.ry);
    clouds.push_back(ScreenPixelsOf(15));
  }
  // The label and its shadow, which are drawn over the clouds.
  ClearDevice();
  SetTextStyle(EuroFont, HorizDir, 4);
  SetColor(15);
  OutTextXY(453, 212, "DAY:");
  OutTextXY(450, 210, "DAY:");
  const PixelSet label = ScreenPixelsOf(15);
  ASSERT_GT(label.size(), 100u);

  Stage().Aux = 50;
  DrawBackdrop();
  const Frame backdrop = CopyFrame();

  PixelSet all;
  for (std::size_t i = 0; i < clouds.size(); ++i) {
    const Cloud& c = kClouds[i];
    int own = 0, not_white = 0;
    for (auto [x, y] : clouds[i]) {
      all.insert({x, y});
      if (label.contains({x, y})) continue;
      not_white += PixelOf(backdrop, x, y) != 15 ? 1 : 0;
      bool elsewhere = false;
      for (std::size_t j = 0; j < clouds.size(); ++j)
        elsewhere = elsewhere || (j != i && clouds[j].contains({x, y}));
      own += elsewhere ? 0 : 1;
    }
    EXPECT_EQ(not_white, 0) << "cloud " << i + 1 << " at " << c.x << "," << c.y << " radii " << c.rx
                            << "," << c.ry;
    EXPECT_GT(own, 0) << "cloud " << i + 1;
  }
  int white_elsewhere = 0;
  for (const auto& p : PixelsOf(backdrop, 15)) white_elsewhere += all.contains(p) ? 0 : 1;
  EXPECT_EQ(white_elsewhere, 0);
}

TEST_F(BackdropTest, WhatWasOnScreenBeforeDoesNotMatter) {
  Stage().Aux = 300;
  DrawBackdrop();
  const auto clean = CopyFrame();

  SetBkColor(3);
  SetColor(12);
  SetFillStyle(SolidFill, 5);
  Bar(0, 0, 639, 479);
  DrawBackdrop();
  EXPECT_TRUE(DiffFrames(clean, CopyFrame()).empty());
  EXPECT_EQ(GetBkColor(), 9);
}

// For every sun position the show uses, the yellow stays inside the ring: the fill never leaks
// into the clouds, the label or the sky.
TEST_F(BackdropTest, SunFillStaysInTheRingForEveryPosition) {
  for (int aux = 50; aux <= 555; aux += 5) {
    Stage().Aux = static_cast<std::int16_t>(aux);
    DrawBackdrop();
    int yellow = 0;
    bool outside = false;
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (Pixel(x, y) != 14) continue;
        ++yellow;
        if (std::hypot(x - aux, y - 60) >= 40.0) outside = true;
      }
    }
    EXPECT_GT(yellow, 1500) << aux;
    EXPECT_FALSE(outside) << aux;
    EXPECT_LE(BoxOf(14).y2, 100) << aux;
    EXPECT_EQ(Pixel(440, 280), 15) << aux;
  }
}

}  // namespace
}  // namespace tarvel::testing
