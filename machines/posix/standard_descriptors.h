// Standard input, output and error as every part of the program expects them: open.
#pragma once

namespace tarvel {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, leaving an open one alone.
// Called before anything opens a file: a closed descriptor would otherwise go to the next file
// opened (the trace, the recording), and the messages meant for standard error would land in it.
// False when one can't be opened (then it stays closed).
bool OpenClosedStandardDescriptors();

}  // namespace tarvel
