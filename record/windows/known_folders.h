// Windows' own folders for what a viewer keeps: the roaming application data (the settings go in
// its tarvel\) and the Pictures folder (screenshots), wherever the user has moved them.
#pragma once

#include <string>

namespace tarvel {

// The folder in UTF-8, or empty when Windows names none.
std::string RoamingAppDataFolder();
std::string PicturesKnownFolder();

}  // namespace tarvel
