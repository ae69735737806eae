// Running the zvcli program built beside the tests and collecting what it printed.
#pragma once

#include <string>
#include <vector>

namespace zv::test {

struct ZvcliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs zvcli with the arguments, standard input read from the file input; its
// environment is this test process's (its own settings store and data directory).
ZvcliResult RunZvcli(const std::vector<std::string>& arguments, const std::string& input = "/dev/null");

}  // namespace zv::test
