// The greeting list: the 58 texts the closing scroller shows, in order.
#include "greetings/greetings.h"

namespace tarvel {

// The groups are all made up. Every text stays narrower than 297 pixels at size 1 in font 9, so
// the scroller's last erase bar of an entry covers it; and the names keep to characters whose
// strokes stay within the band's rows (no brackets, braces, slashes, bars, carets, # or $,
// which reach above the text's top).
const std::array<const char*, kGreetingCount> GreetingList = {
    "GREETINGS:",       "Velvet Gearbox",   "Quasar Pickles",   "Moss Rotor",
    "Lunar Teakettle",  "Neon Haddock",     "Brass Octopus",    "Copper Marmot",
    "Pixel Monks",      "Tangerine Vortex", "Frost Ferret",     "Byte Walrus",
    "Chrome Giraffe",   "Sine Shepherds",   "Vector Llamas",    "Raster Nomads",
    "Cobalt Kittens",   "Hexa Gnomes",      "Ozone Pelican",    "Plasma Turnip",
    "Dithering Owls",   "Mode X Mafia",     "Palette Pirates",  "Copperbar Cult",
    "Zinc Flamingo",    "Noodle Sector",    "Glitter Badgers",  "Ultra Marzipan",
    "Sprite Sisters",   "Blitter Beavers",  "Wobbly Cube",      "Vortex Biscuit",
    "Mauve Meteor",     "Turbo Lemming",    "Kilobyte Koalas",  "Static Parrots",
    "Polygon Pigs",     "Amber Quokka",     "Drifting Dots",    "Scanline Saints",
    "Fractal Yak",      "Echo Pumpkin",     "Nibble Knights",   "Gouraud Geese",
    "Tracker Toads",    "Pulsar Hamsters",  "Ivory Ratchet",    "Magenta Moose",
    "Starfield Snails", "Overscan Otters",  "Bitplane Bandits", "Rubber Comet",
    "Sawtooth Seals",   "Jade Jellyfish",   "Tinfoil Wizards",  "Interrupt Imps",
    "Zero Page Zebras", "You...",
};

}  // namespace tarvel
