// Running a program from a test as a user would, without a shell: in a given folder, standard
// input from /dev/null, standard output and error caught in files, waited for.
#pragma once

#include <string>
#include <vector>

namespace tarvel::testing {

struct Ran {
  int code = -1;  // the exit code; -1 when it did not exit (a signal) or could not start
  std::string out, err;
};

// argv[0] is looked up on PATH when it has no slash. The output files are written where given
// (relative ones inside dir) and left there.
Ran SpawnAndWait(const std::vector<std::string>& argv, const std::string& dir,
                 const std::string& out_file, const std::string& err_file);

}  // namespace tarvel::testing
