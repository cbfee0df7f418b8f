// The page program's options.
#include "machines/web/web_options.h"

#include <algorithm>
#include <cstdlib>

#include "platform/runtime/option_text.h"

namespace tarvel {

// Walks the arguments once, left to right, and returns at the first bad one with a message in
// error; what was read before it stays in options. Except for --headless, an option takes the next
// argument as its value, even one that starts with dashes. A repeated --speed or --trace replaces
// the earlier value, while --snapshot-at and --keys add to their lists.
ParsedWebOptions ParseWebOptions(const std::vector<std::string>& args) {
  ParsedWebOptions parsed;
  WebOptions& o = parsed.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--headless") {
      o.headless = true;
      continue;
    }
    // Tested before the name is, so an unknown word in last place ends here too.
    if (i + 1 >= args.size()) {
      parsed.error = a + " needs a value, or is not an option";
      return parsed;
    }
    const std::string_view v = args[++i];
    if (a == "--speed") {
      const std::string text(v);
      char* end = nullptr;
      const double speed = std::strtod(text.c_str(), &end);
      // Negated so that NaN, which strtod accepts, fails too; "2x" fails because end stops at the
      // x.
      if (text.empty() || *end != '\0' || !(speed >= 0.01 && speed <= 10000)) {
        parsed.error = "--speed takes a number from 0.01 to 10000";
        return parsed;
      }
      o.speed = speed;
    } else if (a == "--trace") {
      o.trace_path = std::string(v);
    } else if (a == "--snapshot-at") {
      for (std::string_view item : SplitCommas(v)) {
        std::uint64_t t = 0;
        if (!ParseUnsigned(item, t)) {
          parsed.error = "--snapshot-at takes show times in ms, separated by commas";
          return parsed;
        }
        o.snapshot_at.push_back(t);
      }
      // Sorts the whole list, earlier options' times included: 500,100 and then 300 give
      // 100,300,500.
      std::sort(o.snapshot_at.begin(), o.snapshot_at.end());
    } else if (a == "--keys") {
      for (std::string_view item : SplitCommas(v)) {
        const std::size_t colon = item.find(':');
        std::uint64_t t = 0;
        const auto key =
            colon == std::string_view::npos ? std::nullopt : KeyByName(item.substr(colon + 1));
        // Without a colon key is empty, so the time is not parsed.
        if (!key || !ParseUnsigned(item.substr(0, colon), t)) {
          parsed.error = "--keys takes T:KEY items, separated by commas";
          return parsed;
        }
        o.keys.push_back(TypedKey{*key, t});
      }
    } else {
      parsed.error = "unknown option " + a;
      return parsed;
    }
  }
  return parsed;
}

}  // namespace tarvel
