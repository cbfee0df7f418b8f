// The libraries SDL loads at run time write their own complaints to standard error: ALSA a dozen
// lines when there is no sound card, the sound server's client (libpulse) up to a dozen when it
// can't make its folders or map its memory, Wayland one when there is no session, SDL its log. The
// user needs our one line that says what it means for the show, not theirs. Depends on SDL2 and
// on the dynamic loader; each library is silenced only when it is there.
#pragma once

namespace tarvel {

// Before SDL's video starts: Wayland's messages and SDL's log.
void SilenceVideoLibraries();
// Before SDL's audio starts: ALSA's and libpulse's error messages.
void SilenceAudioLibraries();

}  // namespace tarvel
