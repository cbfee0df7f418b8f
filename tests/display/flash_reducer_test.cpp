// The reduced-flash display on made runs of refreshes: inside a hold the refresh before it,
// elsewhere the refreshes as they come, whatever the sink does with the pictures it is given.
#include "display/flash_reducer.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace tarvel {
namespace {

using Piece = std::tuple<std::uint64_t, std::uint64_t, int>;  // first, count, the picture's mark

// Takes every picture it is given, as the shown screen does, and leaves a spoilt one instead.
class TakingSink : public RefreshSink {
 public:
  void OnRefreshes(std::uint64_t first, std::uint64_t count, ComposedScreen& picture) override {
    seen.emplace_back(first, count, picture.pixels[0]);
    ComposedScreen spoilt;
    spoilt.pixels.assign(kScreenPixels, 0xEE);
    std::swap(spoilt, picture);
  }
  std::vector<Piece> seen;
};

std::vector<Piece> Reduce(const std::vector<Piece>& runs, bool start_over_at_second = false) {
  static constexpr RefreshSpan kHolds[] = {{3, 5}, {8, 9}};
  TakingSink sink;
  FlashReducer reducer(kHolds, sink);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (start_over_at_second && i == 1) reducer.StartOver();
    ComposedScreen picture;
    picture.pixels.assign(kScreenPixels, static_cast<std::uint8_t>(std::get<2>(runs[i])));
    reducer.OnRefreshes(std::get<0>(runs[i]), std::get<1>(runs[i]), picture);
  }
  return sink.seen;
}

TEST(FlashReducer, HoldsTheRefreshBeforeEachHold) {
  std::vector<Piece> single;
  for (int k = 0; k < 10; ++k) single.emplace_back(k, 1, k);
  EXPECT_EQ(Reduce(single), (std::vector<Piece>{{0, 1, 0},
                                                {1, 1, 1},
                                                {2, 1, 2},
                                                {3, 1, 2},
                                                {4, 1, 2},
                                                {5, 1, 5},
                                                {6, 1, 6},
                                                {7, 1, 7},
                                                {8, 1, 7},
                                                {9, 1, 9}}));
}

TEST(FlashReducer, SplitsARunAtTheHoldsAndKeepsItsPictureForTheRest) {
  // One picture from 0 to 9 (holding changes nothing), then a new one inside the second hold.
  EXPECT_EQ(Reduce({{0, 8, 4}, {8, 2, 6}}),
            (std::vector<Piece>{{0, 3, 4}, {3, 2, 4}, {5, 3, 4}, {8, 1, 4}, {9, 1, 6}}));
}

TEST(FlashReducer, ARunThatBeginsInsideAHoldHoldsItsFirstPicture) {
  EXPECT_EQ(Reduce({{4, 1, 4}, {5, 1, 5}}), (std::vector<Piece>{{4, 1, 4}, {5, 1, 5}}));
  // After a seek back, the holds count again from the first.
  EXPECT_EQ(Reduce({{8, 1, 8}, {2, 1, 2}, {3, 1, 3}}, true),
            (std::vector<Piece>{{8, 1, 8}, {2, 1, 2}, {3, 1, 2}}));
}

TEST(FlashReducer, HoldsRunFromTheFirstTransitionToTheLastJoined) {
  const std::vector<FlashBurst> bursts = {
      {0, 80, FlashKind::kGeneral, 2, 1.0, 0, 4},  // from refresh 0: the hold starts at 1
      {10, 90, FlashKind::kRed, 2, 0.5, 4, 9},     // touches the one before
      {200, 300, FlashKind::kGeneral, 3, 0.3, 250, 251}};
  EXPECT_EQ(HeldSpans(bursts), (std::vector<RefreshSpan>{{1, 10}, {250, 252}}));
}

}  // namespace
}  // namespace tarvel
