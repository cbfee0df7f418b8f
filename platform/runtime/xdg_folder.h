// The XDG base directory rule that the data folders (machines/posix/program_folder.h) and the
// pictures folder's user-dirs.dirs (record/screenshot.h) both follow: a variable names the folder,
// and when it is unset or empty the default under $HOME is used.
#pragma once

#include <string>

namespace tarvel {

// The value of the environment variable named variable when it is set and not empty, else
// $HOME/under_home, else (no $HOME either) empty. No trailing slash is added.
std::string XdgBaseFolder(const char* variable, const char* under_home);

}  // namespace tarvel
