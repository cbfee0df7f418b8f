// Generator of the show's default music, msx2.s3m: an original chiptune in A minor written as a
// Scream Tracker 3 module, with every instrument synthesised here (pulse waves, a triangle bass,
// noise and sine drums).
//
// Usage: make_tune OUTPUT.s3m
// The build runs it and writes msx2.s3m into the build folder.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "tools/s3m_writer.h"

namespace tarvel {
namespace {

using s3m::Cell;
using s3m::Effect;
using s3m::Note;

// Channels, left to right in the pattern.
enum : int { kLead, kEcho, kArp, kBass, kDrum, kHat, kChannels };
// Instruments, numbered as the patterns use them.
enum : std::uint8_t { kPulse25 = 1, kPulse12, kTriangle, kKick, kSnare, kHiHat };

constexpr int kRowsPerBar = 16;
// A single cycle of 32 samples at this rate sounds at middle C when played at octave 4, so the
// tone instruments are in tune with A = 440 Hz.
constexpr std::uint32_t kToneRate = 8372;
constexpr std::uint32_t kDrumRate = 22050;

// --- Instruments -------------------------------------------------------------------------------

std::uint8_t ToUnsigned(double v) {  // -1..1 to the format's unsigned 8-bit samples
  return static_cast<std::uint8_t>(std::lround(128.0 + std::clamp(v, -1.0, 1.0) * 127.0));
}

s3m::Sample Pulse(const char* name, int high_of_32, std::uint8_t volume) {
  s3m::Sample s;
  s.name = name;
  // High and low levels balance over a cycle, so a narrow pulse carries no offset.
  const double duty = high_of_32 / 32.0;
  const double swing = 0.95 / (1.0 - duty);
  for (int i = 0; i < 32; ++i)
    s.data.push_back(ToUnsigned(i < high_of_32 ? swing * (1.0 - duty) : -swing * duty));
  s.loop = true;
  s.loop_end = 32;
  s.volume = volume;
  s.c2spd = kToneRate;
  return s;
}

s3m::Sample Triangle() {
  s3m::Sample s;
  s.name = "triangle bass";
  for (int i = 0; i < 32; ++i) {
    double phase = (i + 0.5) / 32.0;
    s.data.push_back(ToUnsigned(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase));
  }
  s.loop = true;
  s.loop_end = 32;
  s.c2spd = kToneRate;
  return s;
}

// A 16-bit linear feedback shift register: the noise channel of the old sound chips.
class Noise {
 public:
  double Next() {
    const std::uint16_t bit =
        static_cast<std::uint16_t>((state_ ^ (state_ >> 2) ^ (state_ >> 3) ^ (state_ >> 5)) & 1u);
    state_ = static_cast<std::uint16_t>((state_ >> 1) | (bit << 15));
    return (state_ & 0xff) / 127.5 - 1.0;
  }

 private:
  std::uint16_t state_ = 0xace1;
};

s3m::Sample Kick() {
  s3m::Sample s;
  s.name = "sine kick";
  const int n = kDrumRate * 30 / 100;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kDrumRate;
    const double freq = 45.0 + 110.0 * std::exp(-t * 28.0);  // a fast downward sweep
    phase += 2.0 * std::numbers::pi * freq / kDrumRate;
    s.data.push_back(ToUnsigned(std::sin(phase) * std::exp(-t * 9.0)));
  }
  s.c2spd = kDrumRate;
  return s;
}

s3m::Sample Snare() {
  s3m::Sample s;
  s.name = "noise snare";
  Noise noise;
  const int n = kDrumRate * 22 / 100;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kDrumRate;
    const double body = std::sin(2.0 * std::numbers::pi * 185.0 * t) * std::exp(-t * 30.0);
    s.data.push_back(ToUnsigned(0.55 * body + 0.6 * noise.Next() * std::exp(-t * 16.0)));
  }
  s.c2spd = kDrumRate;
  return s;
}

s3m::Sample HiHat() {
  s3m::Sample s;
  s.name = "noise hat";
  Noise noise;
  const int n = kDrumRate * 6 / 100;
  double last = 0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kDrumRate;
    const double v = noise.Next();
    s.data.push_back(ToUnsigned(0.5 * (v - last) * std::exp(-t * 60.0)));  // only the hiss
    last = v;
  }
  s.c2spd = kDrumRate;
  return s;
}

// --- Notation ----------------------------------------------------------------------------------

// "A4", "C#5", "G#3": a note name and octave, as a pattern note.
std::uint8_t NoteOf(std::string_view name) {
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int semi = kSemitone[name[0] - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++semi;
    ++i;
  }
  return Note(name[i] - '0', semi);
}

std::uint8_t Transpose(std::uint8_t note, int semitones) {
  int n = (note >> 4) * 12 + (note & 15) + semitones;
  return Note(n / 12, n % 12);
}

struct Chord {
  const char* root;  // the root at arpeggio pitch: "A3"
  bool minor;
};

std::vector<std::string> Tokens(const char* bar) {
  std::vector<std::string> out;
  std::string word;
  for (const char* p = bar;; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (!word.empty()) out.push_back(word);
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  out.resize(kRowsPerBar, ".");
  return out;
}

// One section of the tune: four bars, each with its chord and a bar of lead melody.
struct Section {
  Chord chords[4];
  const char* lead[4];  // 16 tokens a bar: a note, "." to hold, "-" to release; nullptr: rests
  enum { kIntro, kBounce, kDrive, kLong } bass;
  enum { kLight, kBeat, kSparse } drums;
  bool fill;  // a snare fill in the last bar
};

Cell& At(s3m::Pattern& p, int row, int channel) {
  return p.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)];
}

// The lead: a struck note starts loud and settles, long notes get a vibrato from their fourth row;
// the echo channel repeats it three rows later, softer, on the other side.
void WriteLead(s3m::Pattern& p, const Section& s) {
  struct Event {
    int row;
    std::uint8_t note;  // kNoteCut for a release
  };
  std::vector<Event> events;
  for (int bar = 0; bar < 4; ++bar) {
    if (s.lead[bar] == nullptr) continue;
    std::vector<std::string> tokens = Tokens(s.lead[bar]);
    for (int i = 0; i < kRowsPerBar; ++i) {
      const std::string& t = tokens[static_cast<std::size_t>(i)];
      if (t == ".") continue;
      events.push_back({bar * kRowsPerBar + i, t == "-" ? s3m::kNoteCut : NoteOf(t)});
    }
  }
  for (std::size_t e = 0; e < events.size(); ++e) {
    const int begin = events[e].row;
    const int end = e + 1 < events.size() ? events[e + 1].row : s3m::kRows;
    const bool cut = events[e].note == s3m::kNoteCut;
    for (int row = begin; row < end; ++row) {
      const int age = row - begin;
      Cell& c = At(p, row, kLead);
      if (row == begin) {
        c.note = events[e].note;
        c.instrument = cut ? 0 : kPulse25;
      }
      if (cut) continue;
      c.volume = static_cast<std::uint8_t>(std::max(34, 50 - 4 * age));
      if (age >= 3) {
        c.effect = Effect('H');
        c.info = 0x42;
      }
      const int echo = row + 3;
      if (echo < s3m::kRows) {
        Cell& d = At(p, echo, kEcho);
        if (row == begin) {
          d.note = c.note;
          d.instrument = kPulse25;
        }
        d.volume = static_cast<std::uint8_t>(c.volume * 2 / 5);
      }
    }
    if (cut && begin + 3 < s3m::kRows) At(p, begin + 3, kEcho).note = s3m::kNoteCut;
  }
}

// The chords: an arpeggio over root, third and fifth, struck on a 3-3-2 rhythm and fading.
void WriteArpeggio(s3m::Pattern& p, const Section& s) {
  static constexpr int kHits[] = {0, 6, 12};
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& chord = s.chords[bar];
    for (int i = 0; i < kRowsPerBar; ++i) {
      Cell& c = At(p, bar * kRowsPerBar + i, kArp);
      int since = i;
      for (int h : kHits)
        if (i >= h) since = i - h;
      if (std::find(std::begin(kHits), std::end(kHits), i) != std::end(kHits)) {
        c.note = NoteOf(chord.root);
        c.instrument = kPulse12;
      }
      c.volume = static_cast<std::uint8_t>(std::max(10, 30 - 4 * since));
      c.effect = Effect('J');
      c.info = chord.minor ? 0x37 : 0x47;
    }
  }
}

void WriteBass(s3m::Pattern& p, const Section& s) {
  for (int bar = 0; bar < 4; ++bar) {
    // The bass plays the chord's root an octave below the arpeggio.
    const std::uint8_t root = Transpose(NoteOf(s.chords[bar].root), -12);
    for (int i = 0; i < kRowsPerBar; i += 2) {
      int step = 0;
      bool play = true;
      switch (s.bass) {
        case Section::kIntro:
          play = i % 4 == 0;
          step = i == 12 ? 12 : 0;
          break;
        case Section::kBounce:
          step = (i / 2) % 2 == 0 ? 0 : 12;
          break;
        case Section::kDrive:
          step = i == 4 || i == 10 || i == 14 ? 12 : i == 12 ? 7 : 0;
          break;
        case Section::kLong:
          play = i == 0 || i == 10;
          step = i == 10 ? 12 : 0;
          break;
      }
      if (!play) continue;
      Cell& c = At(p, bar * kRowsPerBar + i, kBass);
      c.note = Transpose(root, step);
      c.instrument = kTriangle;
      c.volume = 60;
      if (s.bass != Section::kLong) {
        c.effect = Effect('S');
        c.info = 0xc5;  // cut at the last tick: bouncy, not legato
      }
    }
  }
}

void Hit(s3m::Pattern& p, int row, int channel, std::uint8_t instrument, std::uint8_t volume) {
  Cell& c = At(p, row, channel);
  c.note = Note(4, 0);
  c.instrument = instrument;
  c.volume = volume;
}

void WriteDrums(s3m::Pattern& p, const Section& s) {
  for (int bar = 0; bar < 4; ++bar) {
    const int base = bar * kRowsPerBar;
    const bool fill_bar = s.fill && bar == 3;
    for (int i = 0; i < kRowsPerBar; ++i) {
      const int row = base + i;
      if (fill_bar && i >= 8) {
        if (i % 2 == 0 || i >= 12)
          Hit(p, row, kDrum, kSnare, static_cast<std::uint8_t>(30 + 2 * i));
        continue;
      }
      switch (s.drums) {
        case Section::kLight:
          if (i == 0 || i == 8) Hit(p, row, kDrum, kKick, 64);
          break;
        case Section::kBeat:
          if (i == 0 || i == 8 || i == 10) Hit(p, row, kDrum, kKick, 64);
          if (i == 4 || i == 12) Hit(p, row, kDrum, kSnare, 52);
          break;
        case Section::kSparse:
          if (i == 12) Hit(p, row, kDrum, kSnare, 40);
          break;
      }
      if (i % 2 == 0) Hit(p, row, kHat, kHiHat, i % 4 == 0 ? 40 : 24);
    }
  }
}

s3m::Pattern MakePattern(const Section& s) {
  s3m::Pattern p;
  WriteLead(p, s);
  WriteArpeggio(p, s);
  WriteBass(p, s);
  WriteDrums(p, s);
  return p;
}

// --- The tune ----------------------------------------------------------------------------------

constexpr Chord Am{"A3", true}, F{"F3", false}, C{"C4", false}, G{"G3", false}, Dm{"D4", true},
    E{"E3", false};

const Section kSections[] = {
    // 0: intro, the chords and the beat alone.
    {{Am, F, C, G},
     {nullptr, nullptr, nullptr, "- . . . . . . . B4 . C5 . D5 . . ."},
     Section::kIntro,
     Section::kLight,
     false},
    // 1: the theme.
    {{Am, F, C, G},
     {"E5 . . . E5 . D5 . C5 . D5 . E5 . . .", "F5 . . . E5 . D5 . C5 . . . A4 . . .",
      "G5 . . . E5 . C5 . G5 . . . A5 . G5 .", "D5 . . . . . . . B4 . C5 . D5 . . ."},
     Section::kBounce,
     Section::kBeat,
     false},
    // 2: the theme answered, climbing.
    {{Am, F, C, G},
     {"E5 . . . E5 . D5 . C5 . D5 . E5 . A5 .", "C6 . . . A5 . . . F5 . G5 . A5 . . .",
      "G5 . . . E5 . G5 . C6 . B5 . G5 . E5 .", "D5 . . . G5 . . . B5 . . . A5 . G5 ."},
     Section::kBounce,
     Section::kBeat,
     true},
    // 3: the middle part.
    {{Dm, G, C, Am},
     {"F5 . . . A5 . . . D6 . . . C6 . A5 .", "B5 . . . G5 . . . D5 . . . G5 . . .",
      "E5 . G5 . C6 . . . E6 . D6 . C6 . . .", "A5 . . . . . . . E5 . . . A5 . B5 ."},
     Section::kDrive,
     Section::kBeat,
     false},
    // 4: the middle part turning home over E major.
    {{F, G, E, Am},
     {"C6 . . . A5 . F5 . A5 . C6 . F6 . . .", "D6 . . . B5 . G5 . B5 . D6 . G6 . . .",
      "G#5 . . . E5 . B4 . G#5 . B5 . E6 . D6 .", "C6 . . . B5 . . . A5 . . . . . - ."},
     Section::kDrive,
     Section::kBeat,
     true},
    // 5: a solo in broken chords.
    {{F, G, Am, Am},
     {"F5 A5 C6 A5 F5 A5 C6 A5 F6 . . . E6 . C6 .", "G5 B5 D6 B5 G5 B5 D6 B5 G6 . . . D6 . B5 .",
      "A5 C6 E6 C6 A5 C6 E6 C6 A6 . . . G6 . E6 .", "D6 . C6 . B5 . C6 . A5 . . . . . - ."},
     Section::kBounce,
     Section::kBeat,
     true},
    // 6: a breakdown that winds up for the middle part.
    {{Dm, Am, Dm, E},
     {nullptr, nullptr, "A4 . . . . . . . . . . . . . . .", "G#4 . . . . . . . B4 . . . D5 . . ."},
     Section::kLong,
     Section::kSparse,
     true},
};

// Intro, theme twice, middle twice, theme, solo, breakdown, middle, theme: about 89 s, then it
// starts over from the intro.
const std::uint8_t kOrders[] = {0, 1, 2, 3, 4, 1, 2, 5, 6, 3, 4, 1, 2};

s3m::Module MakeTune() {
  s3m::Module m;
  m.title = "tarvel kesmorinda";
  m.channels = kChannels;
  m.pan = {7, 11, 3, 7, 7, 10};
  m.speed = 6;
  m.tempo = 140;
  m.global_volume = 64;
  m.master_volume = 58;
  m.samples = {
      Pulse("pulse 25%", 8, 64), Pulse("pulse 12%", 4, 64), Triangle(), Kick(), Snare(), HiHat()};
  for (const Section& s : kSections) m.patterns.push_back(MakePattern(s));
  m.orders.assign(std::begin(kOrders), std::end(kOrders));
  return m;
}

}  // namespace
}  // namespace tarvel

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_tune OUTPUT.s3m\n");
    return 2;
  }
  const std::vector<std::uint8_t> bytes = tarvel::s3m::Write(tarvel::MakeTune());
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::perror(argv[1]);
    if (f != nullptr) std::fclose(f);
    return 1;
  }
  return std::fclose(f) == 0 ? 0 : 1;
}
