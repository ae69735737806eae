// Test entry point: every test process gets its own settings store and data directory,
// so tests never touch the user's files and never see each other's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/test_files.h"

int main(int argc, char** argv) {
  const std::string& scratch = zv::test::ScratchDirectory();
  std::filesystem::create_directories(scratch + "/config");
  std::filesystem::create_directories(scratch + "/data");
  setenv("ZELVORAN_REGISTRY", (scratch + "/registry.reg").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (scratch + "/data").c_str(), 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
