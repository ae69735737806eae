// Naming the owners of connections.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <ostream>

#include "engine/connections/connection_owner.h"
#include "tests/engine/connections/connection_fixture.h"

namespace {

constexpr DWORD kNoSuchProcess = 4000000;  // above every pid_max

// Each block is one entry in the driver's table. Connections 3 to 5 ask for a process lookup on a
// pid that no process can have, so that lookup fails and the later fallbacks decide the name.
const char* const kOwners = R"(
connection 1
  process browser
  owner /usr/bin/browser
connection 2
  process editor
connection 3
  process other
  lookup process
  pid 4000000
  owner /opt/other/bin/other
connection 4
  process other
  lookup process
  pid 4000000
connection 5
  process SYSTEM
  lookup process
  pid 4000000
  owner /boot/kernel
connection 6
  process ""
  owner /usr/bin/ignored
)";

// readlink does not add a terminating NUL, so the string is built from the returned length; a
// failed read gives an empty path.
std::string SelfPath() {
  char path[PATH_MAX] = {};
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

class ConnectionOwners : public ConnectionEngineTest {
 protected:
  // Names the owner of the entry with this id in a fresh read of the table. An id that is not
  // there records a test failure and returns an empty string, so the comparison in the caller
  // fails as well.
  std::string OwnerOf(DWORD id) {
    for (const HOOKPROC_NETWORKCONNECTION& entry : ReadConnectionTable()) {
      if (entry.ConnectionId != id) continue;
      std::string text;
      EXPECT_EQ(PsGetConnectionOwnerName(entry, &text), PS_SUCCESS);
      return text;
    }
    ADD_FAILURE() << "no connection " << id;
    return {};
  }
};

// The name SYSTEM wins over a driver path (connection 5), and an empty name gives "Unknown" even
// when a path is given (6). The last fallback is the name followed by the pid in decimal and in
// hexadecimal: 4000000 is 0x3d0900.
TEST_F(ConnectionOwners, EachLookupFallsBackAsFarAsItMust) {
  ASSERT_EQ(StartDriver(kOwners), PS_SUCCESS);
  EXPECT_EQ(OwnerOf(1), "/usr/bin/browser");          // the driver's path
  EXPECT_EQ(OwnerOf(2), "editor");                    // the driver has none: the name
  EXPECT_EQ(OwnerOf(3), "/opt/other/bin/other");      // process gone: the driver's path
  EXPECT_EQ(OwnerOf(4), "other(4000000d,3d0900)");    // nothing known
  EXPECT_EQ(OwnerOf(5), "System");
  EXPECT_EQ(OwnerOf(6), "Unknown");
}

// When the process is alive, its executable is used ahead of the process name.
TEST_F(ConnectionOwners, ALiveProcessIsNamedByItsExecutable) {
  ASSERT_EQ(StartDriver(kOwners), PS_SUCCESS);
  HOOKPROC_NETWORKCONNECTION entry{};
  std::strcpy(entry.ProcessName, "tests");
  entry.LookupByProcess = 1;
  entry.ProcessId = static_cast<DWORD>(getpid());
  std::string text;
  ASSERT_EQ(PsGetConnectionOwnerName(entry, &text), PS_SUCCESS);
  EXPECT_EQ(text, SelfPath());
}

// No driver is started here: the image path comes from the live process alone, and a pid with no
// process fails.
TEST(ProcessImagePath, IsTheExecutableOfALiveProcessOnly) {
  std::string path;
  ASSERT_EQ(PsGetProcessImagePath(static_cast<DWORD>(getpid()), &path), PS_SUCCESS);
  EXPECT_EQ(path, SelfPath());
  EXPECT_EQ(PsGetProcessImagePath(kNoSuchProcess, &path), PS_FAILURE);
}

// The name field is filled with no terminating NUL. The expected text keeps 26 'x' characters
// before the pid suffix, so the name is read only up to the end of the field.
TEST_F(ConnectionOwners, AProcessNameWithoutItsNulIsReadOnlyToTheFieldEnd) {
  ASSERT_EQ(StartDriver(kOwners), PS_SUCCESS);
  HOOKPROC_NETWORKCONNECTION entry{};
  std::memset(entry.ProcessName, 'x', sizeof entry.ProcessName);
  entry.LookupByProcess = 1;
  entry.ProcessId = kNoSuchProcess;
  std::string text;
  ASSERT_EQ(PsGetConnectionOwnerName(entry, &text), PS_SUCCESS);
  EXPECT_EQ(text, std::string(26, 'x') + "(4000000d,3d0900)");
}

}  // namespace
