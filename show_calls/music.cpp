// The music: a resident player started before graphics and stopped at the end. Its results are
// ignored; without a player the show simply plays silently.
#include "show_calls/music.h"

#include "platform/runtime/runtime.h"

namespace tarvel {

void StartMusic() {
  Exec("cmodtsr.exe", " msx2.s3m");
}

void StopMusic() {
  Exec("cmodtsr.exe", "");
}

}  // namespace tarvel
