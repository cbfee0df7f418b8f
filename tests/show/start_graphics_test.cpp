// Start-up failures: a corrupt driver or font blob, and a screen that can't be opened.
#include "show/start_graphics.h"

#include <vector>

#include "platform/graphics/graphics.h"
#include "tests/support/test_support.h"
#include "titles/titles.h"

namespace tarvel::testing {
namespace {

using StartGraphicsTest = HeadlessTest;

// Damages a copy by flipping one bit of its last byte, so the length and every earlier byte stay
// as they were. The blob must not be empty, since back() needs an element.
std::vector<std::uint8_t> Corrupt(std::span<const std::uint8_t> blob) {
  std::vector<std::uint8_t> bytes(blob.begin(), blob.end());
  bytes.back() ^= 0x40;
  return bytes;
}

// Joins each event and its argument with a space, "halt" and "1" giving "halt 1", so one
// comparison covers content, order and count.
std::vector<std::string> EventNames(const Recorder& r) {
  std::vector<std::string> names;
  for (const auto& e : r.events) names.push_back(e.event + " " + e.arg);
  return names;
}

TEST_F(StartGraphicsTest, CorruptBlobsAreReportedWithTheirLabel) {
  // The cases hold only spans into these vectors, so both must outlive the loop.
  const auto bad_driver = Corrupt(EgaVgaDriverBlob());
  const auto bad_font = Corrupt(EuroFontBlob());
  struct Case {
    std::span<const std::uint8_t> driver, font;
    const char* label;
    const char* message;
  };
  const Case cases[] = {
      {bad_driver, EuroFontBlob(), "EGA/VGA", "Graphics driver is damaged or unknown"},
      {EgaVgaDriverBlob(), bad_font, "Euro", "Font is damaged or unknown"}};
  for (const Case& c : cases) {
    // Without this the second case would also see the first one's events.
    recorder().Clear();
    EXPECT_EQ(RunUntilHalt([&] { StartGraphicsFrom(c.driver, c.font); }), 1);
    EXPECT_FALSE(GraphicsIsOpen());
    // The line on the text screen, then the music stopped: this ending stops it too.
    EXPECT_EQ(EventNames(recorder()),
              (std::vector<std::string>{std::string("text ") + c.label,
                                        "text : ", std::string("text ") + c.message + "\\n",
                                        "exec cmodtsr.exe", "halt 1"}));
  }
  // The console text is not reset between cases, so it holds both reports in order.
  const std::string out = ConsoleOutput();
  EXPECT_EQ(out.rfind("EGA/VGA: ", 0), 0u) << out;
  const auto second = out.find("\nEuro: ");
  ASSERT_NE(second, std::string::npos) << out;
  // The searched text is 7 characters long, so this asks for at least two more after it; a lone
  // newline would not pass.
  EXPECT_GT(out.size(), second + 8) << "the library's message follows the label";
}

TEST_F(StartGraphicsTest, TheEmbeddedBlobsRegister) {
  // Here -1 means the body returned without halting.
  EXPECT_EQ(RunUntilHalt([] { StartGraphics(); }), -1);
  EXPECT_TRUE(GraphicsIsOpen());
}

class NoScreen : public ScreenHooks {
 public:
  bool OpenScreen() override { return false; }
  void CloseScreen() override {}
};

TEST_F(StartGraphicsTest, AScreenThatWontOpenEndsTheShowAtTheFirstDrawing) {
  NoScreen none;
  SetScreenHooks(&none);
  EXPECT_EQ(RunUntilHalt([] {
              StartGraphics();
              PlayTitles();
            }),
            1);
  EXPECT_EQ(ConsoleOutput(), "Graphics error: Graphics not initialized (use InitGraph)\n");
}

}  // namespace
}  // namespace tarvel::testing
