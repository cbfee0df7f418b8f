// The music: a resident player started before graphics and stopped at every ending. Its results
// are ignored; without a player the show simply plays silently.
#pragma once

namespace tarvel {

void StartMusic();
void StopMusic();

}  // namespace tarvel
