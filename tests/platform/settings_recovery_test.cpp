#include <gtest/gtest.h>

#include "tests/platform/settings_test_fixture.h"

namespace zv::settings {
namespace {

struct MalformedCase {
  const char* name;
  std::string text;
};

const MalformedCase kMalformedCases[] = {
    {"Garbage", "this is not a settings file\n"},
    {"EmptyFile", ""},
    {"MissingHeader", "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"a\"=\"b\"\n"},
    {"OtherHeader", "Windows Registry Editor Version 5.00\n\n[K]\n"},
    {"BadEscape", "REGEDIT4\n\n[K]\n\"a\"=\"c:\\temp\"\n"},
    {"ValueBeforeAnyKey", "REGEDIT4\n\n\"a\"=\"b\"\n[K]\n"},
    {"BadDwordDigit", "REGEDIT4\n\n[K]\n\"a\"=dword:0000000g\n"},
    {"ShortDword", "REGEDIT4\n\n[K]\n\"a\"=dword:10\n"},
    {"LongDword", "REGEDIT4\n\n[K]\n\"a\"=dword:000000010\n"},
    {"UnterminatedText", "REGEDIT4\n\n[K]\n\"a\"=\"b\n"},
    {"UnterminatedName", "REGEDIT4\n\n[K]\n\"a=\"b\"\n"},
    {"TextFollowedByMore", "REGEDIT4\n\n[K]\n\"a\"=\"b\" ; note\n"},
    {"OtherValueType", "REGEDIT4\n\n[K]\n\"a\"=hex:01,02\n"},
    {"EmptyKeyName", "REGEDIT4\n\n[K\\\\L]\n"},
    {"UnclosedKey", "REGEDIT4\n\n[K\n"},
    {"NulByte", std::string("REGEDIT4\n\n[K]\n\"a\"=\"b\0c\"\n", 22)},
    {"Utf16", std::string("\xff\xfeR\0E\0G\0", 8)},
    {"BadLineAfterGoodOnes", "REGEDIT4\n\n[K]\n\"good\"=\"1\"\n\"bad\"=\n"},
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class MalformedFileTest : public SettingsStoreTest,
                          public testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedFileTest, IsSetAsideAndTheStoreStartsEmpty) {
  const std::string& original = GetParam().text;
  test::WriteText(path_, original);

  EXPECT_FALSE(KeyExists("K"));
  EXPECT_EQ(ReadString("K", "good"), std::nullopt);
  EXPECT_TRUE(SubkeyNames("HKEY_LOCAL_MACHINE").empty());

  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("\"" + path_ + "\""), std::string::npos) << warnings_[0];
  EXPECT_NE(warnings_[0].find("\"" + path_ + ".bad\""), std::string::npos) << warnings_[0];
  EXPECT_EQ(test::ReadText(path_ + ".bad"), original);
  EXPECT_FALSE(test::FileExists(path_));

  ASSERT_TRUE(CreateKey("K"));
  ASSERT_TRUE(WriteDword("K", "fresh", 1));
  EXPECT_EQ(test::ReadText(path_), "REGEDIT4\n\n[K]\n\"fresh\"=dword:00000001\n");
  EXPECT_EQ(test::ReadText(path_ + ".bad"), original);
  EXPECT_EQ(warnings_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedFileTest, testing::ValuesIn(kMalformedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, AFileSpoiledWhileRunningIsSetAsideOnTheNextRead) {
  ASSERT_TRUE(CreateKey("K"));
  test::WriteText(path_ + ".bad", "an older bad file");
  WriteAsAnotherProcess("spoiled\n");
  EXPECT_FALSE(KeyExists("K"));
  EXPECT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(test::ReadText(path_ + ".bad"), "spoiled\n") << "the older .bad file is replaced";
}

TEST_F(SettingsStoreTest, AChangeFindingASpoiledFileSetsItAsideFirst) {
  ASSERT_TRUE(CreateKey("K"));
  WriteAsAnotherProcess("spoiled\n");
  EXPECT_FALSE(DeleteKey("K")) << "the key went with the spoiled file";
  EXPECT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(test::ReadText(path_ + ".bad"), "spoiled\n");
  EXPECT_TRUE(CreateKey("K"));
}

TEST_F(SettingsStoreTest, AFileThatCannotBeSetAsideIsNeverOverwritten) {
  std::filesystem::create_directories(path_ + ".bad/occupied");  // rename onto it fails
  test::WriteText(path_, "spoiled\n");
  EXPECT_FALSE(KeyExists("K"));
  EXPECT_FALSE(CreateKey("K"));
  EXPECT_FALSE(KeyExists("K"));
  ASSERT_EQ(warnings_.size(), 1u) << "reported once, not on every call";
  EXPECT_NE(warnings_[0].find("could not be renamed"), std::string::npos) << warnings_[0];
  EXPECT_EQ(test::ReadText(path_), "spoiled\n");

  std::filesystem::remove_all(path_ + ".bad");
  EXPECT_TRUE(CreateKey("K")) << "a change tries again to set the file aside";
  ASSERT_EQ(warnings_.size(), 2u);
  EXPECT_NE(warnings_[1].find("renamed to"), std::string::npos) << warnings_[1];
  EXPECT_EQ(test::ReadText(path_ + ".bad"), "spoiled\n");
}

TEST_F(SettingsStoreTest, AnUnreadableFileIsNeverOverwritten) {
  std::filesystem::create_directories(path_);  // a directory cannot be read as a file
  EXPECT_FALSE(KeyExists("K"));
  EXPECT_FALSE(CreateKey("K"));
  EXPECT_EQ(warnings_.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(path_));
}

TEST_F(SettingsStoreTest, TheWarningHandlerMayUseTheStore) {
  bool keyExistedInHandler = true;
  SetWarningHandler([&](const std::string&) { keyExistedInHandler = KeyExists("K"); });
  test::WriteText(path_, "spoiled\n");
  EXPECT_FALSE(KeyExists("K"));
  EXPECT_FALSE(keyExistedInHandler);
}

}  // namespace
}  // namespace zv::settings
