/*
 * Checks ComputerName against gethostname and LocalIPv4Addresses against addresses set up in a
 * network namespace private to the test process.
 */
#include "platform/network_info.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace zv::platform {
namespace {

// Gives the address in network byte order, as inet_pton stores it; the test compares these values
// directly with what LocalIPv4Addresses returns.
uint32_t Address(const char* text) {
  in_addr address{};
  EXPECT_EQ(inet_pton(AF_INET, text, &address), 1);
  return address.s_addr;
}

TEST(NetworkInfo, ComputerNameIsTheHostName) {
  char expected[256] = {};
  // The zeroed buffer and the size less one keep a terminating nul even if the name is cut short.
  ASSERT_EQ(gethostname(expected, sizeof(expected) - 1), 0);
  EXPECT_EQ(ComputerName(), expected);
  EXPECT_FALSE(ComputerName().empty());
}

// Runs in a network namespace of its own (this test process only) holding a veth pair.
TEST(NetworkInfo, ListsTheInterfaceAddressesWithoutLoopback) {
  // unshare moves this whole process into the new namespace, so later tests in the process see
  // only these interfaces.
  if (geteuid() != 0 || unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "needs root to make a namespace";
  // zvt0 gets two addresses and zvt1 one; lo is brought up, so its loopback address exists and
  // must be left out of the list.
  int made = std::system(
      "ip link add zvt0 type veth peer name zvt1 && ip link set lo up &&"
      " ip addr add 10.77.0.1/24 dev zvt0 && ip addr add 10.77.0.2/24 dev zvt0 &&"
      " ip addr add 10.77.1.1/24 dev zvt1");
  ASSERT_EQ(made, 0);
  std::vector<uint32_t> addresses = LocalIPv4Addresses();
  std::vector<uint32_t> expected = {Address("10.77.0.1"), Address("10.77.0.2"), Address("10.77.1.1")};
  // Both lists are sorted because the order of the result is not fixed.
  std::sort(addresses.begin(), addresses.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(addresses, expected);
}

}  // namespace
}  // namespace zv::platform
