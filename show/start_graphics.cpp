// Start-up of the graphics screen: register the embedded driver and font, open 640x480.
#include "show/start_graphics.h"

#include "platform/graphics/graphics.h"
#include "platform/runtime/runtime.h"
#include "show_calls/music.h"

namespace tarvel {

void ReportGraphicsError(std::string label) {
  Write(label);
  Write(": ");
  WriteLn(GraphErrorMsg(GraphResult()));
  // The music was started before graphics; a failed start must not leave the player running with
  // no show, so it is stopped here as on every other ending.
  StopMusic();
  Halt(1);
}

void StartGraphicsFrom(std::span<const std::uint8_t> driver, std::span<const std::uint8_t> font) {
  if (RegisterGraphDriver(driver) < 0) ReportGraphicsError("EGA/VGA");
  // The number the font gets is not needed: the scenes select it as font 9.
  if (RegisterGraphFont(font) < 0) ReportGraphicsError("Euro");
  // The result is not examined: if the screen can't be opened, the first drawing call ends the
  // show with the graphics services' own message.
  InitGraph(VGA, VGAHi, "");
}

void StartGraphics() {
  StartGraphicsFrom(EgaVgaDriverBlob(), EuroFontBlob());
}

}  // namespace tarvel
