// Registration and mode of the graphics services: the embedded driver blob and its registration,
// InitGraph and CloseGraph through the machine's screen hooks, results and their messages, the
// failure handler for drawing while closed, and ResetGraphics. Builds on the drawing state of
// graphics_internal.h and the blob format of blob.h.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/graphics/blob.h"
#include "platform/graphics/graphics_internal.h"

namespace tarvel {
namespace {

using detail::GraphState;
using detail::State;

constexpr std::string_view kNotOpenMessage =
    "Graphics error: Graphics not initialized (use InitGraph)";

// What our driver blob describes: the one mode this library draws in.
constexpr char kDriverName[8] = {'E', 'G', 'A', '/', 'V', 'G', 'A', '\0'};
constexpr std::size_t kDriverPayloadSize = 14;

ScreenHooks* g_hooks = nullptr;

void DefaultFailureHandler(std::string_view message) {
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

GraphicsFailureHandler g_failure_handler = DefaultFailureHandler;

}  // namespace

namespace detail {

void RequireOpen() {
  if (State().open) return;
  State().result = grNoInitGraph;
  g_failure_handler(kNotOpenMessage);
  // A handler must not return; should one do so anyway, stop as the default would.
  std::_Exit(1);
}

}  // namespace detail

// --- Registration and mode -------------------------------------------------------------------

std::span<const std::uint8_t> EgaVgaDriverBlob() {
  static const std::vector<std::uint8_t> blob = [] {
    std::vector<std::uint8_t> payload(std::begin(kDriverName), std::end(kDriverName));
    for (std::uint16_t v :
         {std::uint16_t{kScreenWidth}, std::uint16_t{kScreenHeight}, std::uint16_t{16}}) {
      payload.push_back(static_cast<std::uint8_t>(v & 0xFF));
      payload.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return MakeBlob("DRVR", payload);
  }();
  return blob;
}

int RegisterGraphDriver(std::span<const std::uint8_t> blob) {
  GraphState& s = State();
  const auto payload = OpenBlob(blob, "DRVR");
  const auto expected = OpenBlob(EgaVgaDriverBlob(), "DRVR");
  if (!payload || payload->size() != kDriverPayloadSize ||
      !std::equal(payload->begin(), payload->end(), expected->begin())) {
    s.result = grInvalidDriver;
    return grInvalidDriver;
  }
  s.driver_registered = true;
  s.result = grOk;
  return VGA;
}

int GraphResult() {
  const int result = State().result;
  State().result = grOk;
  return result;
}

std::string GraphErrorMsg(int result) {
  switch (result) {
    case grOk:
      return "No error";
    case grNoInitGraph:
      return "Graphics not initialized (use InitGraph)";
    case grNotDetected:
      return "No graphics screen could be opened";
    case grInvalidDriver:
      return "Graphics driver is damaged or unknown";
    case grInvalidMode:
      return "Graphics mode is not supported";
    case grInvalidFont:
      return "Font is damaged or unknown";
    case grError:
      return "Invalid graphics request";
    default:
      return "Graphics error " + std::to_string(result);
  }
}

void InitGraph(int driver, int mode, std::string_view /*path: our driver is built in*/) {
  GraphState& s = State();
  if (driver != VGA) {
    s.result = grInvalidDriver;
    return;
  }
  if (mode != VGAHi) {
    s.result = grInvalidMode;
    return;
  }
  if (!s.open && g_hooks != nullptr && !g_hooks->OpenScreen()) {
    s.result = grNotDetected;
    return;
  }
  s.open = true;
  s.result = grOk;
  s.pixels.fill(0);
  detail::MarkRows(0, kScreenHeight - 1);
  s.bk_colour = 0;
  s.colour = 15;
  s.line_style = SolidLn;
  s.line_pattern = 0xFFFF;
  s.thickness = NormWidth;
  s.fill_pattern = SolidFill;
  s.fill_colour = 15;
  s.font = DefaultFont;
  s.direction = HorizDir;
  s.text_size = 1;
}

void CloseGraph() {
  GraphState& s = State();
  if (!s.open) return;
  if (g_hooks != nullptr) g_hooks->CloseScreen();
  s.open = false;
}

bool GraphicsIsOpen() {
  return State().open;
}

// --- Seams -----------------------------------------------------------------------------------

void SetScreenHooks(ScreenHooks* hooks) {
  g_hooks = hooks;
}

void SetGraphicsFailureHandler(GraphicsFailureHandler handler) {
  g_failure_handler = handler != nullptr ? handler : DefaultFailureHandler;
}

void ResetGraphics() {
  // The writes keep counting up, so nothing cached from before the reset is mistaken for the new
  // screen. The seams (hooks, failure handler) belong to whoever installed them.
  GraphState& s = State();
  const std::uint64_t writes = s.write_count;
  s = GraphState{};
  // The cleared rows get a version no row had before.
  s.write_count = writes + 1;
  s.row_version.fill(s.write_count);
}

}  // namespace tarvel
