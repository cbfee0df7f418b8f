// The window runs of these tests, in-process and spawned, keep their settings in the build tree
// ($XDG_CONFIG_HOME), never in the home folder of whoever runs the tests.
#include <cstdlib>

namespace {

const bool kConfigHomeSet = [] {
  return ::setenv("XDG_CONFIG_HOME", TARVEL_BUILD_DIR "/test-config", 1) == 0;
}();

}  // namespace
