// The files zvcli reads at start-up from the data directory: an address book or default
// profile that is there but damaged is reported once on stderr, never ignored silently,
// and the command still runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/exit_codes.h"
#include "tests/cli/zvcli_runner.h"
#include "tests/support/test_files.h"

namespace zv::test {
namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(ZvcliStartupFiles, DamagedAddressBookAndDefaultProfileAreEachReportedOnce) {
  std::string sample = std::string(ZV_TEST_DATA_DIR) + "/link_layer_sample.pcap";
  ZvcliResult clean = RunZvcli({"list", sample});  // creates the data directory
  ASSERT_EQ(clean.exitCode, kExitOk) << clean.err;
  EXPECT_EQ(clean.err.find("damaged"), std::string::npos) << "missing files are not damaged: " << clean.err;

  std::string data = ScratchPath("data/zelvoran");
  ASSERT_TRUE(std::filesystem::is_directory(data));
  WriteText(data + "/AddrBox.dat", "G_AD but nothing that follows");
  WriteText(data + "/default.zvo", "G_ZV cut short");
  ZvcliResult damaged = RunZvcli({"list", sample});
  EXPECT_EQ(damaged.exitCode, kExitOk) << damaged.err;
  EXPECT_EQ(damaged.out, clean.out);
  EXPECT_EQ(Count(damaged.err, "AddrBox.dat\" is damaged"), 1u) << damaged.err;
  EXPECT_EQ(Count(damaged.err, "default.zvo\" is damaged"), 1u) << damaged.err;
  std::filesystem::remove(data + "/AddrBox.dat");
  std::filesystem::remove(data + "/default.zvo");
}

}  // namespace
}  // namespace zv::test
