#include "platform/reg_file_format.h"

#include <gtest/gtest.h>

namespace zv::settings {
namespace {

const SettingsKey* Key(const SettingsKey& root, const char* path) {
  // value() throws std::bad_optional_access when the path cannot be split.
  return FindKey(root, SplitKeyPath(path).value());
}

std::optional<ValueData> Value(const SettingsKey& root, const char* path, const char* name) {
  const SettingsKey* key = Key(root, path);
  // A missing key gives nullopt, just as a missing value does.
  const SettingsValue* value = key == nullptr ? nullptr : FindValue(*key, name);
  if (value == nullptr) return std::nullopt;
  return value->data;
}

SettingsKey Parse(std::string_view text) {
  SettingsKey root;
  std::string error;
  // A parse failure is recorded with its message, and the root is returned either way.
  EXPECT_TRUE(ParseRegFile(text, &root, &error)) << error;
  return root;
}

TEST(RegFileFormat, AcceptsWhatOtherEditorsWrite) {
  SettingsKey root = Parse(
      "REGEDIT4\r\n"
      "\r\n"
      "[A\\B\\C]\r\n"  // parents not listed: created
      "\"Text\"=\"x\"\r\n"
      "  \t\r\n"
      "[a\\b]\r\n"  // the same key in another case
      "\"Number\"=dword:DEADbeef\r\n"
      "[A\\B\\C]\r\n"
      "\"text\"=\"later value wins\"");  // no final line end
  ASSERT_NE(Key(root, "A\\B\\C"), nullptr);
  // A\B\C and a\b name the same keys, so A holds only one subkey.
  EXPECT_EQ(Key(root, "A")->subkeys.size(), 1u);
  EXPECT_EQ(Value(root, "A\\B\\C", "TEXT"), ValueData(std::string("later value wins")));
  // The value keeps the spelling "Text" from its first line even though "text" set it later.
  EXPECT_EQ(Key(root, "A\\B\\C")->values.front().name, "Text");
  // Hex digits of a dword may be in either case.
  EXPECT_EQ(Value(root, "A\\B", "number"), ValueData(0xdeadbeefu));
}

TEST(RegFileFormat, ReadsEscapesAndOddCharacters) {
  SettingsKey root = Parse(
      "REGEDIT4\n\n[K]\n"
      "\"a\\\\b\\\"c\"=\"x\\\\y\\\"z\"\n"
      "\"empty\"=\"\"\n"
      "\"=[]\"=\"=\\\"=\"\n"
      "\"utf8\"=\"\xc3\xa5\xe2\x82\xac\"\n"
      "[K\\name with ] and [ in it]\n");
  EXPECT_EQ(Value(root, "K", "a\\b\"c"), ValueData(std::string("x\\y\"z")));
  EXPECT_EQ(Value(root, "K", "empty"), ValueData(std::string()));
  EXPECT_EQ(Value(root, "K", "=[]"), ValueData(std::string("=\"=")));
  EXPECT_EQ(Value(root, "K", "utf8"), ValueData(std::string("\xc3\xa5\xe2\x82\xac")));
  // A key name may hold "]" and "["; here the name runs to the line's last "]".
  EXPECT_NE(Key(root, "K\\name with ] and [ in it"), nullptr);
}

TEST(RegFileFormat, NamesTheLineThatIsNotUnderstood) {
  SettingsKey root;
  std::string error;
  EXPECT_FALSE(ParseRegFile("REGEDIT4\n\n[K]\n\"a\"=\"1\"\n\"b\"=dword:1\n", &root, &error));
  EXPECT_EQ(error.rfind("line 5: ", 0), 0u) << error;
  EXPECT_TRUE(root.subkeys.empty()) << "nothing of a failed file is kept";
}

TEST(RegFileFormat, SerializedTextReadsBackTheSame) {
  SettingsKey root;
  // The key name holds a quote, and the text holds a backslash, quotes and UTF-8; the dword is
  // zero and "Second" has no values, covering what must be escaped or is empty.
  SettingsKey& key = CreateKeyPath(root, {"HKEY_LOCAL_MACHINE", "Soft\"ware"});
  SetValue(key, "q\"uote", std::string("back\\slash \"quoted\" \xe2\x82\xac"));
  SetValue(key, "zero", 0u);
  CreateKeyPath(root, {"Second"});
  std::string text = SerializeRegFile(root);
  SettingsKey again = Parse(text);
  // Serialize, parse and serialize again must give identical text.
  EXPECT_EQ(SerializeRegFile(again), text);
  EXPECT_EQ(Value(again, "HKEY_LOCAL_MACHINE\\Soft\"ware", "Q\"UOTE"),
            ValueData(std::string("back\\slash \"quoted\" \xe2\x82\xac")));
}

}  // namespace
}  // namespace zv::settings
