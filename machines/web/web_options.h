// The page's program reads the options the page puts together from its address: a few of the
// native program's, with the same spelling and meaning (--headless, --speed, --trace,
// --snapshot-at, --keys).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/key_names.h"
#include "platform/runtime/machine.h"

namespace tarvel {

struct WebOptions {
  bool headless = false;  // the virtual clock, no sound
  double speed = 1.0;
  std::string trace_path;                  // in the page's file system; empty: no trace
  std::vector<std::uint64_t> snapshot_at;  // sorted
  std::vector<TypedKey> keys;              // in the order given
};

struct ParsedWebOptions {
  WebOptions options;
  std::string error;  // empty when the options are good
};

ParsedWebOptions ParseWebOptions(const std::vector<std::string>& args);

}  // namespace tarvel
