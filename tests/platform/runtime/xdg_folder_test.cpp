// An XDG base folder: the variable when it says something, else the default under $HOME.
#include "platform/runtime/xdg_folder.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace tarvel::testing {
namespace {

TEST(XdgBaseFolder, TheVariableThenTheDefaultUnderHomeThenNothing) {
  struct Case {
    const char* value;  // of XDG_DATA_HOME; null: unset
    const char* home;   // null: unset
    const char* want;
  };
  const Case cases[] = {
      {"/data", "/home/u", "/data"},
      {"relative", "/home/u", "relative"},  // the caller judges what it names
      {"", "/home/u", "/home/u/.local/share"},
      {nullptr, "/home/u", "/home/u/.local/share"},
      {nullptr, "", ""},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    const Env data("XDG_DATA_HOME", c.value);
    const Env home("HOME", c.home);
    EXPECT_EQ(XdgBaseFolder("XDG_DATA_HOME", ".local/share"), c.want)
        << (c.value ? c.value : "(unset)") << ", HOME " << (c.home ? c.home : "(unset)");
  }
}

}  // namespace
}  // namespace tarvel::testing
