// The escape check, the one thing of show control that the scenes call.
#pragma once

namespace tarvel {

// Reads one waiting key, if any, into LastKey; ESC ends the show.
void CheckEscape();

}  // namespace tarvel
