// zvcli fields: the key list, and the command line it refuses.
#include <gtest/gtest.h>

#include <regex>

#include "tests/cli/zvcli_runner.h"

using zv::test::RunZvcli;

namespace {

TEST(ZvcliFields, ListNamesEachKeyWithProtocolTypeAndDescription) {
  auto result = RunZvcli({"fields", "--list"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const char* line : {R"(\nframe\.number +frame +unsigned +Frame Number\n)",
                           R"(\nip\.src +IP +ipv4 +Source Address\n)", R"(\neth\.addr +ETHERNET +hardware +)",
                           R"(\ndns\.qry\.name +DNS +text +)", R"(\ntcp +TCP +protocol +)"}) {
    EXPECT_TRUE(std::regex_search(result.out, std::regex(line))) << line;
  }
}

TEST(ZvcliFields, RefusesACommandLineWithoutWhatToShow) {
  EXPECT_EQ(RunZvcli({"fields"}).exitCode, 2);
  EXPECT_EQ(RunZvcli({"fields", "--list", "extra"}).exitCode, 2);
}

}  // namespace
