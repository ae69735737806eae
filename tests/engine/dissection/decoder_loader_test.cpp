// Loading decoder libraries: registration, duplicates, failing loads, record versions,
// the "*.zva" search and the protocol tree with its ancestor rule.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/dissection/decoder_loader.h"
#include "engine/dissection/protocol_registry.h"
#include "engine/startup/engine_startup.h"
#include "tests/support/test_files.h"

namespace {

// Builds the path of a test decoder library, for example "tree" gives ZV_TEST_PLUGIN_DIR +
// "/tree.so".
std::string Plugin(const char* name) {
  std::string path = ZV_TEST_PLUGIN_DIR;
  path.append("/").append(name).append(".so");
  return path;
}

// Names come back in registry order, so comparing the whole vector checks registration order as
// well as membership.
std::vector<std::string> RegisteredNames() {
  std::vector<std::string> names;
  for (PROTOCOL_HANDLE protocol : ProtocolRegistry()) names.push_back(protocol->ProtocolName);
  return names;
}

// Any status other than PS_SUCCESS becomes nullptr, so tests can compare handles directly or check
// them against nullptr.
PROTOCOL_HANDLE Find(const char* name) {
  PROTOCOL_HANDLE handle = nullptr;
  return PsFindProtocol(&handle, name) == PS_SUCCESS ? handle : nullptr;
}

// The tree as text: "NAME{child,child}".
std::string TreeText(const ZV_PROTOCOL_NODE* node) {
  std::string text;
  // Siblings are joined by commas and each non-empty child list is wrapped in braces by recursion,
  // for example a root A with children B and C gives "A{B,C}".
  for (; node != nullptr; node = node->NextSibling) {
    if (!text.empty()) text += ",";
    text += node->Protocol->ProtocolName;
    if (node->FirstChild == nullptr) continue;
    text += '{';
    text += TreeText(node->FirstChild);
    text += '}';
  }
  return text;
}

// Several tests expect exactly the names one library registers, so the engine is initialised
// before every test rather than once per suite.
class DecoderLoader : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(PsInitialize(), PS_SUCCESS); }
};

}  // namespace

TEST_F(DecoderLoader, RegistersInOrderAndBuildsTreeSkippingAncestors) {
  PsLoadProtocolAnalyst(Plugin("tree"));
  EXPECT_EQ(RegisteredNames(), (std::vector<std::string>{"ETHERNET", "CHILD1", "CHILD2"}));
  for (size_t i = 0; i < ProtocolRegistry().size(); ++i) {
    // RegistryIndex must equal the protocol's position in the registry.
    EXPECT_EQ(ProtocolRecord(ProtocolRegistry()[i])->RegistryIndex, i);
  }
  // Binding must come first: each protocol's BindHandler resolves its child names into handles,
  // and the tree is built from those handles.
  PsBindProtocols();
  PsBuildProtocolTree();
  ASSERT_NE(PsGetProtocolTree(), nullptr);
  // ETHERNET names CHILD1, ETHERNET, NOSUCH and CHILD2; itself and the missing NOSUCH are left
  // out. Under CHILD1, ETHERNET is an ancestor and is skipped, leaving CHILD2, whose only child
  // CHILD1 is an ancestor, so it is a leaf. The same rule makes CHILD1 a leaf under CHILD2.
  EXPECT_EQ(TreeText(PsGetProtocolTree()), "ETHERNET{CHILD1{CHILD2},CHILD2{CHILD1}}");
  // Child nodes must point back to the node they hang under.
  EXPECT_EQ(PsGetProtocolTree()->FirstChild->Parent, PsGetProtocolTree());
}

TEST_F(DecoderLoader, FindIgnoresLetterCaseAndDuplicateNamesAreRefused) {
  PsLoadProtocolAnalyst(Plugin("tree"));
  EXPECT_EQ(Find("Ethernet"), Find("ETHERNET"));
  EXPECT_NE(Find("ethernet"), nullptr);
  PROTOCOL_HANDLE handle = nullptr;
  EXPECT_EQ(PsFindProtocol(&handle, "NOSUCH"), PS_PROTOCOL_NOT_FOUND);

  // A lower-case copy of an existing name is refused too, so registration compares names without
  // regard to letter case.
  PROTOCOL_ANALYST_CHARACTERISTICS duplicate{};
  std::strcpy(duplicate.ProtocolName, "child1");
  EXPECT_EQ(PsRegisterProtocol(&handle, &duplicate), PS_PROTOCOL_EXISTS);

  // A library whose first registration is refused returns that status and is unloaded.
  PsLoadProtocolAnalyst(Plugin("duplicate"));
  EXPECT_EQ(RegisteredNames(), (std::vector<std::string>{"ETHERNET", "CHILD1", "CHILD2"}));
  // With RTLD_NOLOAD, dlopen only finds a library that is already loaded, so nullptr proves the
  // loader closed the duplicate library.
  EXPECT_EQ(dlopen(Plugin("duplicate").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(DecoderLoader, FailedLoadKeepsItsRegistrationsUsable) {
  // The failing variant registers LEFTOVER and then returns PS_FAILURE from its load call.
  PsLoadProtocolAnalyst(Plugin("failing"));
  ASSERT_EQ(RegisteredNames(), std::vector<std::string>{"LEFTOVER"});
  // This RTLD_NOLOAD open adds a reference to the still-loaded library; the dlclose at the end
  // gives it back.
  void* library = dlopen(Plugin("failing").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << "its protocol's entry points must stay mapped";
  PsBindProtocols();
  auto bindCalls = reinterpret_cast<int (*)(int)>(dlsym(library, "TestBindCalls"));
  ASSERT_NE(bindCalls, nullptr);
  // A count of one shows the host bound LEFTOVER once, calling into the library it kept mapped.
  EXPECT_EQ(bindCalls(0), 1);
  dlclose(library);
}

TEST_F(DecoderLoader, Version10RecordsRegisterWithoutDescription) {
  PsLoadProtocolAnalyst(Plugin("versions"));
  // OLDSTYLE has minor version 0 and NEWSTYLE minor version 1.
  PROTOCOL_HANDLE oldStyle = Find("OLDSTYLE");
  PROTOCOL_HANDLE newStyle = Find("NEWSTYLE");
  ASSERT_NE(oldStyle, nullptr);
  ASSERT_NE(newStyle, nullptr);
  EXPECT_EQ(oldStyle->Description, nullptr);
  // Without a description the display name falls back to the protocol name.
  EXPECT_STREQ(PsGetProtocolDisplayName(oldStyle), "OLDSTYLE");
  EXPECT_STREQ(PsGetProtocolDisplayName(newStyle), "New Style Protocol");
}

TEST_F(DecoderLoader, LibrariesWithoutExportOrNotLibrariesContributeNothing) {
  // Three kinds of input are covered: a text file named like a library, a real library without the
  // load export, and a path that does not exist.
  std::string junk = zv::test::ScratchPath("junk.so");
  zv::test::WriteText(junk, "this is not a shared library");
  PsLoadProtocolAnalyst(junk);
  PsLoadProtocolAnalyst(Plugin("no_export"));
  PsLoadProtocolAnalyst(zv::test::ScratchPath("missing.so"));
  EXPECT_TRUE(ProtocolRegistry().empty());
}

TEST_F(DecoderLoader, ExtraDecodersAreFoundByExtensionInNameOrder) {
  std::string directory = MainPath();
  ASSERT_FALSE(directory.empty());
  // The extension is matched without regard to case; the directory, though named "*.zva", and the
  // ".so" file must be left out.
  std::filesystem::copy_file(Plugin("versions"), directory + "/B_versions.ZVA");
  std::filesystem::copy_file(Plugin("tree"), directory + "/a_tree.zva");
  std::filesystem::copy_file(Plugin("tree"), directory + "/c_tree_copy.zva");
  std::filesystem::create_directory(directory + "/d_directory.zva");
  zv::test::WriteText(directory + "/e_junk.zva", "not a library");
  zv::test::WriteText(directory + "/f_other.so", "ignored");

  std::vector<std::string> paths = ExtraDecoderPaths(directory);
  std::vector<std::string> names;
  for (const std::string& path : paths) names.push_back(std::filesystem::path(path).filename().string());
  // The expected order is byte order: upper-case 'B' sorts before lower-case 'a'. The junk file is
  // listed even though it will fail to load.
  EXPECT_EQ(names, (std::vector<std::string>{"B_versions.ZVA", "a_tree.zva", "c_tree_copy.zva", "e_junk.zva"}));

  // Loading succeeds overall even though the junk file and the refused copy fail.
  ASSERT_EQ(PsLoadProtocolAnalysts(), PS_SUCCESS);
  std::vector<std::string> registered = RegisteredNames();
  // A built Ethernet decoder is loaded first and takes "ETHERNET", so the tree library is
  // then refused like its copy.
  const bool ethernetDelivered = std::filesystem::exists(DeliveredDecoderPaths().front());
  EXPECT_EQ(std::count(registered.begin(), registered.end(), "CHILD1"), ethernetDelivered ? 0 : 1)
      << "the copy registers nothing new";
  EXPECT_EQ(std::count(registered.begin(), registered.end(), "OLDSTYLE"), 1);
  EXPECT_EQ(dlopen((directory + "/c_tree_copy.zva").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr)
      << "the refused copy is unloaded";
}

// PsCopyProtocolList must replace the list's prior contents, here a single nullptr.
TEST_F(DecoderLoader, StatisticsAndProtocolListFollowTheRegistry) {
  PsLoadProtocolAnalyst(Plugin("tree"));
  std::vector<PROTOCOL_HANDLE> list = {nullptr};
  EXPECT_EQ(PsCopyProtocolList(list), PS_SUCCESS);
  EXPECT_EQ(list, ProtocolRegistry());
  // The vector starts with five entries and must come back with exactly one per registered
  // protocol, in registry order, each with PieSliceIndex -1 and a ByteCount of zero.
  std::vector<ZV_PROTOCOL_STATISTICS> statistics(5);
  EXPECT_EQ(PsBuildProtocolStatistics(statistics), PS_SUCCESS);
  ASSERT_EQ(statistics.size(), 3u);
  EXPECT_EQ(statistics[1].Protocol, Find("CHILD1"));
  EXPECT_EQ(statistics[1].PieSliceIndex, -1);
  EXPECT_EQ(statistics[1].ByteCount, 0u);
}

TEST_F(DecoderLoader, NoEthernetMeansNoTree) {
  // The versions library registers no ETHERNET, and without it no tree root exists.
  PsLoadProtocolAnalyst(Plugin("versions"));
  PsBuildProtocolTree();
  EXPECT_EQ(PsGetProtocolTree(), nullptr);
}
