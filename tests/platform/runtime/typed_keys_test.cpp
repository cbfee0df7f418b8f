// Keys carry the show time they were typed at, and the show reads each at its first look at the
// keyboard at or after that time: a machine that hands keys over once per display refresh, ahead
// of or behind the show, changes nothing about which check reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/runtime/machine.h"
#include "platform/runtime/run.h"
#include "platform/runtime/runtime.h"

namespace tarvel {
namespace {

// Hands over, at its first look, all the keys it was given.
class KeysAheadMachine : public Machine {
 public:
  explicit KeysAheadMachine(std::vector<TypedKey> keys) : keys_(std::move(keys)) {}
  bool OpenScreen() override { return true; }
  void CloseScreen() override {}
  void Wait(std::uint64_t, std::uint64_t) override {}
  void TakeKeys(std::vector<TypedKey>& keys) override {
    keys.insert(keys.end(), keys_.begin(), keys_.end());
    keys_.clear();
  }

 private:
  std::vector<TypedKey> keys_;
};

TEST(TypedKeysTest, AKeyIsReadByTheFirstCheckAtOrAfterTheTimeItWasTyped) {
  // Checks at 10 and 20 ms; keys typed 1 ms before and 1 ms after the first, and at it.
  std::FILE* console = std::tmpfile();
  ASSERT_NE(console, nullptr);
  {
    tarvel::Run run(std::make_unique<KeysAheadMachine>(
                        std::vector<TypedKey>{{{'a', 0}, 9}, {{'b', 0}, 11}, {{'c', 0}, 10}}),
                    Console(console, false));
    Delay(10);
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 'a');
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 'c');
    EXPECT_FALSE(KeyPressed()) << "the key typed after this check was read by it";
    Delay(10);
    ASSERT_TRUE(KeyPressed());
    EXPECT_EQ(ReadKey(), 'b');
    EXPECT_FALSE(KeyPressed());
  }
  std::fclose(console);
}

}  // namespace
}  // namespace tarvel
