// Renders a module through the show's music player (the offline path the headless machine uses)
// to a 16-bit 48 kHz stereo WAV file, for listening to the tune and measuring its level.
//
// Usage: render_music MODULE OUTPUT.wav [SECONDS]
// Without SECONDS it renders one pass through the order list, up to the point where it loops.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "music/module_player.h"
#include "music/resident_player.h"

namespace {

void Put(std::FILE* f, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xff), f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: render_music MODULE OUTPUT.wav [SECONDS]\n");
    return 2;
  }
  std::string why;
  double seconds = argc == 4 ? std::atof(argv[3]) : 0.0;
  if (seconds <= 0) {
    auto module = tarvel::ModulePlayer::LoadFile(argv[1], why);
    if (!module) {
      std::fprintf(stderr, "render_music: %s: %s\n", argv[1], why.c_str());
      return 1;
    }
    seconds = module->duration_seconds();
  }
  tarvel::ResidentPlayer player;
  if (!player.Start(argv[1], 0)) return 1;
  std::vector<float> samples;
  const auto total_ms = static_cast<std::uint64_t>(std::llround(seconds * 1000.0));
  // In steps of a frame of video, as a capture would ask for it.
  for (std::uint64_t t = 0; t < total_ms; t += 20)
    player.RenderShowTime(t, std::min<std::uint64_t>(t + 20, total_ms), samples);
  player.Stop();

  std::FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::fputs("RIFF", f);
  Put(f, 36 + data_bytes, 4);
  std::fputs("WAVEfmt ", f);
  Put(f, 16, 4);
  Put(f, 1, 2);  // PCM
  Put(f, 2, 2);
  Put(f, tarvel::kAudioRate, 4);
  Put(f, tarvel::kAudioRate * 4, 4);
  Put(f, 4, 2);
  Put(f, 16, 2);
  std::fputs("data", f);
  Put(f, data_bytes, 4);
  for (float v : samples) {
    const auto s = static_cast<std::int16_t>(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    Put(f, static_cast<std::uint16_t>(s), 2);
  }
  return std::fclose(f) == 0 ? 0 : 1;
}
