// Listing adapters: the driver's UTF-16 list in driver mode 0, the settings store's
// network class key in driver mode 1, and the user's selection.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>

#include "engine/capture/adapter_enumeration.h"
#include "engine/capture/adapter_list_walk.h"
#include "engine/capture/capture_control.h"
#include "engine/capture/registry_adapters.h"
#include "platform/settings_store.h"
#include "tests/engine/capture/emulated_engine_fixture.h"

namespace {

// Plain-string view of one adapter entry, so whole lists can be compared with == and are printed
// readably on failure.
struct Listed {
  std::string description;
  std::string driver;
  std::string device;
  bool operator==(const Listed&) const = default;
};

std::vector<Listed> Texts(const std::vector<ZV_ADAPTER_INFO>& list) {
  std::vector<Listed> texts;
  for (const ZV_ADAPTER_INFO& info : list) {
    texts.push_back({info.AdapterDescription, info.AdapterDriverName, info.AdapterDeviceName});
  }
  return texts;
}

// Builds the emulated driver's script, with one block per adapter in list order: device name,
// description, then driver name.
std::string Adapters(const std::vector<Listed>& adapters) {
  std::string text;
  for (const Listed& adapter : adapters) {
    text += "adapter \"" + adapter.device + "\"\ndescription \"" + adapter.description + "\"\ndriver-name \"" +
            adapter.driver + "\"\n";
  }
  return text;
}

// status is what PsEnumerateAdapters must return, and listed is what it must leave in the list,
// which can be shorter than adapters.
struct DriverListCase {
  const char* name;
  std::vector<Listed> adapters;
  int status;
  std::vector<Listed> listed;
};

// Makes gtest print the case name instead of the raw parameter bytes.
void PrintTo(const DriverListCase& value, std::ostream* out) { *out << value.name; }

class DriverListWalk : public EmulatedEngineTest, public ::testing::WithParamInterface<DriverListCase> {};

TEST_P(DriverListWalk, ListsTheCompleteEntries) {
  const DriverListCase& c = GetParam();
  ASSERT_EQ(StartDriver(Adapters(c.adapters)), PS_SUCCESS);
  std::vector<ZV_ADAPTER_INFO> list;
  EXPECT_EQ(PsEnumerateAdapters(list), c.status);
  EXPECT_EQ(Texts(list), c.listed);
}

// Texts longer than 255 characters keep their first 255, both from the driver list and from the
// settings store.
const std::string kLong(300, 'x');
const std::string kCut(255, 'x');

// An empty first description ends the list with success and no entries. A missing driver name or
// device name fails the walk but keeps the entries read before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverListWalk,
    ::testing::Values(
        DriverListCase{"TwoAdapters",
                       {{"Adapter Ä", "veth", "zva0"}, {"Adapter B", "e1000e", "eth1"}},
                       PS_SUCCESS,
                       {{"Adapter Ä", "veth", "zva0"}, {"Adapter B", "e1000e", "eth1"}}},
        DriverListCase{"FirstDescriptionEmptyEndsTheList", {{"", "veth", "zva0"}, {"B", "veth", "zvb0"}}, PS_SUCCESS, {}},
        DriverListCase{"EntryEndingAfterItsDescription",
                       {{"A", "veth", "zva0"}, {"B", "", "zvb0"}, {"C", "veth", "zvc0"}},
                       PS_ENUMERATE_ADAPTERS_FAILED,
                       {{"A", "veth", "zva0"}}},
        DriverListCase{"EntryWithoutDeviceName",
                       {{"A", "veth", "zva0"}, {"B", "veth", ""}},
                       PS_ENUMERATE_ADAPTERS_FAILED,
                       {{"A", "veth", "zva0"}}},
        DriverListCase{"LongTextsAreCut", {{kLong, "veth", "zva0"}}, PS_SUCCESS, {{kCut, "veth", "zva0"}}}),
    [](const ::testing::TestParamInfo<DriverListCase>& info) { return std::string(info.param.name); });

// In driver mode 0 enumeration appends to whatever the list already holds, so two calls leave the
// adapter twice.
TEST_F(EmulatedEngineTest, EnumeratingTwiceFromTheDriverAppendsTwice) {
  ASSERT_EQ(StartDriver(Adapters({{"A", "veth", "zva0"}})), PS_SUCCESS);
  std::vector<ZV_ADAPTER_INFO> list;
  EXPECT_EQ(PsEnumerateAdapters(list), PS_SUCCESS);
  EXPECT_EQ(PsEnumerateAdapters(list), PS_SUCCESS);
  EXPECT_EQ(Texts(list), (std::vector<Listed>{{"A", "veth", "zva0"}, {"A", "veth", "zva0"}}));
}

// The list walk itself, on buffers the driver would never produce.
TEST(AdapterListWalk, StopsAtTheBufferEnd) {
  // "A" (slot of 8 bytes), then a driver name whose NUL is missing before the end.
  const BYTE cutShort[] = {'A', 0, 0, 0, 'A', 0, 0, 0, 'v', 0, 'e', 0};
  // The slot for "A" is whole, but 'v','e' never reach a two-byte NUL before the end, so the walk
  // fails and adds nothing.
  std::vector<ZV_ADAPTER_INFO> list;
  EXPECT_EQ(WalkAdapterList(cutShort, sizeof cutShort, list), PS_ENUMERATE_ADAPTERS_FAILED);
  EXPECT_TRUE(list.empty());

  // One whole entry that fills the buffer exactly: the list ends there.
  const BYTE exact[] = {'A', 0, 0, 0, 'A', 0, 0, 0, 'v', 0, 0, 0, 'v', 0, 0, 0, 'e', 0, 0, 0, 'e', 0, 0, 0};
  // Three 8-byte slots (description, driver, device) use all 24 bytes, so the entry is kept and
  // the buffer end closes the list without a terminator.
  EXPECT_EQ(WalkAdapterList(exact, sizeof exact, list), PS_SUCCESS);
  EXPECT_EQ(Texts(list), (std::vector<Listed>{{"A", "v", "e"}}));

  // An odd byte left over where an entry would start.
  const BYTE oddTail[] = {'A', 0, 0, 0, 'A', 0, 0, 0, 'v', 0, 0, 0, 'v', 0, 0, 0, 'e', 0, 0, 0, 'e', 0, 0, 0, 'X'};
  list.clear();
  // One spare byte cannot hold a UTF-16 character, so the walk ignores it and still succeeds with
  // one entry.
  EXPECT_EQ(WalkAdapterList(oddTail, sizeof oddTail, list), PS_SUCCESS);
  EXPECT_EQ(list.size(), 1u);
}

// Each string's slot is twice its UTF-16 length with the NUL: "D" plus NUL takes 4 bytes, and 4
// more are skipped. A walk that stepped only over the string would read "XX" as the driver name.
// The last two zero bytes are the empty description that ends the list.
TEST(AdapterListWalk, SkipsTheSecondHalfOfEachSlotWhateverItHolds) {
  // Skipped bytes that would read as strings if the walk stepped wrongly.
  const BYTE list[] = {'D', 0, 0, 0, 'X', 0, 'X', 0, 'r', 0, 0, 0, 'Y', 0, 'Y', 0, 'n', 0, 0, 0, 'Z', 0, 'Z', 0, 0, 0};
  std::vector<ZV_ADAPTER_INFO> adapters;
  EXPECT_EQ(WalkAdapterList(list, sizeof list, adapters), PS_SUCCESS);
  EXPECT_EQ(Texts(adapters), (std::vector<Listed>{{"D", "r", "n"}}));
}

TEST(AdapterListWalk, LoneSurrogatesBecomeReplacementCharacters) {
  // 0x00,0xD8 is a high surrogate with no low half. The description's three UTF-16 units take 6
  // bytes, so its slot is 12.
  const BYTE list[] = {0x00, 0xD8, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'r', 0, 0, 0, 0, 0, 0, 0,
                       'n', 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<ZV_ADAPTER_INFO> adapters;
  EXPECT_EQ(WalkAdapterList(list, sizeof list, adapters), PS_SUCCESS);
  ASSERT_EQ(adapters.size(), 1u);
  // The lone surrogate becomes U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_STREQ(adapters[0].AdapterDescription, "\xEF\xBF\xBD" "a");
}

// Driver mode 1: the settings store lists the adapters.
class RegistryAdapters : public EmulatedEngineTest {
 protected:
  // Deleting the class key makes every test start with no adapters listed there, whatever an
  // earlier test left behind.
  void SetUp() override {
    ASSERT_EQ(StartDriver("driver-mode 1\nadapter emu0\nadapter emu1\n"), PS_SUCCESS);
    zv::settings::DeleteKey(kNetworkClassKey);
  }

  // Writes one adapter subkey. A null description or export skips that value, and
  // withLinkage=false leaves out the Linkage subkey altogether.
  static void AddAdapter(const std::string& subkey, const char* description, const char* exportName,
                         bool withLinkage = true) {
    std::string key = std::string(kNetworkClassKey) + "\\" + subkey;
    ASSERT_TRUE(zv::settings::CreateKey(key));
    zv::settings::WriteDword(key, "Characteristics", 0x84);
    if (description != nullptr) zv::settings::WriteString(key, "DriverDesc", description);
    if (!withLinkage) return;
    ASSERT_TRUE(zv::settings::CreateKey(key + "\\Linkage"));
    if (exportName != nullptr) zv::settings::WriteString(key + "\\Linkage", "Export", exportName);
  }
};

// Only subkeys with a readable Linkage Export are listed, so 0001, 0002 and 0005 (whose
// 1100-character export is not read) are dropped. A missing description lists as empty, driver
// names stay empty in this mode, and the three stale entries are replaced rather than appended to.
TEST_F(RegistryAdapters, ListsTheEntriesWithAnExportAndReplacesTheList) {
  AddAdapter("0000", "Emulated Ethernet 0", "emu0");
  AddAdapter("0001", "Hidden miniport", nullptr, false);
  AddAdapter("0002", "Linkage without Export", nullptr);
  AddAdapter("0003", kLong.c_str(), "emu1");
  AddAdapter("0004", nullptr, "emu2");
  AddAdapter("0005", "Export too long to read", std::string(1100, 'e').c_str());

  std::vector<ZV_ADAPTER_INFO> list(3, AdapterInfo("stale"));
  EXPECT_EQ(PsEnumerateAdapters(list), PS_SUCCESS);
  EXPECT_EQ(Texts(list), (std::vector<Listed>{{"Emulated Ethernet 0", "", "emu0"}, {kCut, "", "emu1"}, {"", "", "emu2"}}));
}

// With no class key enumeration fails and still clears the caller's list.
TEST_F(RegistryAdapters, MissingClassKeyFailsWithAnEmptyList) {
  std::vector<ZV_ADAPTER_INFO> list(1, AdapterInfo("stale"));
  EXPECT_EQ(PsEnumerateAdapters(list), PS_ENUMERATE_ADAPTERS_FAILED);
  EXPECT_TRUE(list.empty());
}

// PsSelectAdapters keeps its own copy, so popping from chosen leaves two selected. While capture
// runs a new selection is refused and the old one kept; after stopping, the new one replaces it.
TEST_F(EmulatedEngineTest, SelectionIsACopyAndIsRefusedWhileCapturing) {
  ASSERT_EQ(StartDriver("adapter emu0\nadapter emu1\n"), PS_SUCCESS);
  std::vector<ZV_ADAPTER_INFO> chosen = {AdapterInfo("emu0"), AdapterInfo("emu1")};
  EXPECT_EQ(PsSelectAdapters(chosen), PS_SUCCESS);
  chosen.pop_back();
  EXPECT_EQ(SelectedAdapters().size(), 2u);

  std::vector<ZV_ADAPTER_INFO> failures;
  ASSERT_EQ(PsStartCapture(failures), PS_SUCCESS);
  EXPECT_EQ(PsSelectAdapters(chosen), PS_CAPTURE_RUNNING);
  EXPECT_EQ(SelectedAdapters().size(), 2u);
  EXPECT_EQ(PsStopCapture(), PS_SUCCESS);
  EXPECT_EQ(PsSelectAdapters(chosen), PS_SUCCESS);
  EXPECT_STREQ(SelectedAdapters().at(0).AdapterDeviceName, "emu0");
  EXPECT_EQ(SelectedAdapters().size(), 1u);
}

}  // namespace
