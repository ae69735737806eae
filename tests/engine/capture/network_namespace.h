// A network namespace of the test's own with a veth pair, entered by the calling thread
// (and so by every thread it starts afterwards). Removed again on destruction.
#pragma once

#include <string>
#include <vector>

class TestNetworkNamespace {
 public:
  static constexpr const char* kFirstEnd = "zva0";
  static constexpr const char* kSecondEnd = "zvb0";

  TestNetworkNamespace() = default;
  ~TestNetworkNamespace();
  TestNetworkNamespace(const TestNetworkNamespace&) = delete;
  TestNetworkNamespace& operator=(const TestNetworkNamespace&) = delete;

  // "zvtest-<pid>" with lo, zva0 (02:00:00:00:aa:01) and zvb0 (02:00:00:00:bb:01) up and
  // IPv6 off; the calling thread moves into it. False with the reason on failure.
  bool Create(std::string* error);
  const std::string& Name() const { return name_; }

  // Runs a program (searched in PATH); true when it exits with 0. Its standard output
  // goes to *output when given.
  static bool Run(const std::vector<std::string>& command, std::string* output = nullptr);
  // Runs a program inside the namespace (ip netns exec).
  bool RunInside(const std::vector<std::string>& command, std::string* output = nullptr) const;

 private:
  void Remove();

  std::string name_;
  int originalNamespace_ = -1;
  bool entered_ = false;
};
