// The player's settings kept between window runs, in $XDG_CONFIG_HOME/tarvel/settings (by
// default ~/.config/tarvel/settings), as player/settings.h writes them.
#pragma once

#include <string>

#include "player/settings.h"

namespace tarvel {

// The settings file's name; empty when neither XDG_CONFIG_HOME nor HOME says where.
std::string SettingsPath();

// The settings in path: the defaults when it is missing, and also, with one line on standard
// error naming the file and what is wrong, when it can't be read or is broken.
PlayerSettings LoadSettings(const std::string& path);

// Writes settings to path, making its folder if missing, under a temporary name renamed into
// place (record/output_file.h), so the file is whole or as it was; one line on standard error
// when that fails.
void StoreSettings(const std::string& path, const PlayerSettings& settings);

}  // namespace tarvel
