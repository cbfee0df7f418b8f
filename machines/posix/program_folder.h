// Where things the program ships live: its own folder, and the XDG data folders.
#pragma once

#include <string>
#include <vector>

namespace tarvel {

// The folder of the running program, with its trailing slash; empty when it can't be told.
std::string ProgramFolder();

// The folders that may hold the installed default tune, in the order they are looked in: the
// installed tree's share/tarvel/ next to the program's bin/, then tarvel/ under $XDG_DATA_HOME
// (~/.local/share) and under each of $XDG_DATA_DIRS (/usr/local/share, /usr/share). Each ends
// with a slash; a folder is listed once.
std::vector<std::string> DataFolders();

}  // namespace tarvel
