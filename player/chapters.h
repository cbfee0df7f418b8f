// The show's chapters as a viewer moves through them, and show times as a viewer writes them.
// A chapter is a scene of the show, from the show time its scene begins to the next one's (the
// last to the end of the show). The table itself is the scene table's (show/scene_table.h
// gives it as ShowChapters()); the program hands it to whoever needs it, so this layer holds only
// the lookups. Depends on nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvel {

struct Chapter {
  std::string_view name;   // as options take it: "titles", "day0" ... "day7", "dayx", "greetings"
  std::string_view label;  // as a viewer reads it: "Titles", "Day 0" ... "Day X", "Greetings"
  std::uint64_t start_ms;  // the show time its scene begins
  std::uint64_t end_ms;    // the next chapter's start; the show's end for the last
};

// The chapter that show time t_ms falls in: the last one starting at or before it (the first
// for an empty table's sake never happens: a table starts at 0). Null only for an empty table.
const Chapter* ChapterAt(std::span<const Chapter> chapters, std::uint64_t t_ms);
// Where a "previous chapter" control goes from t_ms: the start of the chapter under way, or of
// the one before when t_ms is within grace_ms of that start (as video players do, so that two
// presses go back two chapters). 0 before the first.
std::uint64_t PreviousChapterStart(std::span<const Chapter> chapters, std::uint64_t t_ms,
                                   std::uint64_t grace_ms = 1000);
// The start of the first chapter after t_ms; none in the last chapter.
std::optional<std::uint64_t> NextChapterStart(std::span<const Chapter> chapters,
                                              std::uint64_t t_ms);

// A show time as written: milliseconds ("83500"), minutes and seconds ("1:23", two digits of
// seconds below 60) with up to three decimals ("1:23.5" is 83500), or a chapter's name (its
// start). Nullopt when it is none of them.
std::optional<std::uint64_t> ParseShowTime(std::string_view text,
                                           std::span<const Chapter> chapters);
// m:ss.mmm, the way --chapters prints a time ("0:21.090").
std::string FormatShowTime(std::uint64_t t_ms);

}  // namespace tarvel
