// The checks of the outputs a command line asks for.
#include "app/output_checks.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/runtime/printable.h"
#include "record/output_file.h"
#include "record/snapshot_writer.h"
#include "show/scene_table.h"

namespace tarvel {

namespace {

// The regular files the outputs will be, so that no two outputs are one file. Looked up by
// hash: a command line may list tens of thousands of snapshot times.
class OutputClaims {
 public:
  // Empty when file is no other output's; the message otherwise, naming the first to claim it.
  std::string Claim(const std::string& file, std::string what) {
    const auto [claim, fresh] = claims_.try_emplace(file, std::move(what));
    if (fresh) return {};
    std::string message = std::move(what);
    message += " is the same file as ";
    message += claim->second;
    return message;
  }

 private:
  std::unordered_map<std::string, std::string> claims_;  // file -> the output that claimed it
};

// "cannot <doing> <path>: <why>", the path made printable.
std::string Cannot(const char* doing, const std::string& path, const std::string& why) {
  std::string message = "cannot ";
  message += doing;
  message += Printable(path);
  message += ": ";
  message += why;
  return message;
}

// Checks one output file; empty when it can be written and is no other output's.
std::string CheckFile(const char* doing, const char* what, const std::string& path,
                      OutputClaims& claims) {
  OutputTarget target;
  std::string why;
  if (!ResolveOutput(path, target, why)) return Cannot(doing, path, why);
  if (target.direct) return {};  // a FIFO or a device may well take two outputs
  std::string named = what;
  named += Printable(path);
  return claims.Claim(target.file, std::move(named));
}

}  // namespace

std::string CheckOutputs(const Options& o) {
  OutputClaims claims;
  std::string bad;
  if (!o.record.path.empty()) {
    bad = CheckFile("record to ", "the recording ", o.record.path, claims);
    if (!bad.empty()) return bad;
  }
  if (!o.trace_path.empty()) {
    bad = CheckFile("write the trace ", "the trace ", o.trace_path, claims);
    if (!bad.empty()) return bad;
  }
  if (!o.snapshot_dir && o.snapshot_at.empty()) return {};
  std::string dir = o.snapshot_dir.value_or("");
  if (!dir.empty()) {
    std::string missing, why;
    if (!CheckOutputFolder(dir, missing, why)) return Cannot("write snapshots in ", dir, why);
    if (!missing.empty()) {
      // A folder still to be made holds no file yet; it must be no other output.
      std::string named = "the snapshot folder ";
      named += Printable(dir);
      return claims.Claim(missing, std::move(named));
    }
    if (dir.back() != '/') dir += '/';
  }
  std::vector<std::string> names;
  if (o.snapshot_dir) {
    for (const Scene& scene : ShowScenes())
      names.push_back(SceneSnapshotName(scene.order, scene.name));
    names.push_back(kCloseGraphSnapshotName);
  }
  std::vector<std::uint64_t> times = o.snapshot_at;  // a time listed twice is one snapshot
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  for (const std::uint64_t t : times) names.push_back(AtSnapshotName(t));
  for (const std::string& name : names) {
    bad = CheckFile("write the snapshot ", "the snapshot ", dir + name, claims);
    if (!bad.empty()) return bad;
  }
  return {};
}

}  // namespace tarvel
