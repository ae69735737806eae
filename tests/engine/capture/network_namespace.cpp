/*
 * Creates a private network namespace with ip netns and moves the calling thread into it with
 * setns. It keeps a descriptor of the previous namespace, so Remove can move the thread back
 * before the namespace is deleted. Run spawns programs found through PATH and captures their
 * standard output through a pipe; RunInside wraps a command in ip netns exec. Create must come
 * before any thread that should live in the namespace is started.
 */
#include "tests/engine/capture/network_namespace.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

extern char** environ;

namespace {

void WriteSetting(const std::string& path, const std::string& value) {
  std::ofstream file(path);
  file << value;
}

}  // namespace

bool TestNetworkNamespace::Run(const std::vector<std::string>& command, std::string* output) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2];
  // O_CLOEXEC keeps both pipe ends out of the child, except the copy that dup2 places on its
  // standard output.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  pid_t child = -1;
  int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so read sees end of file once the child exits. Reading
  // everything before waitpid keeps a full pipe from blocking the child.
  close(pipeFds[1]);
  std::string text;
  char chunk[4096];
  for (ssize_t got; spawned == 0 && (got = read(pipeFds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, got);
  close(pipeFds[0]);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(child, &status, 0);
  if (output != nullptr) *output = text;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool TestNetworkNamespace::RunInside(const std::vector<std::string>& command, std::string* output) const {
  std::vector<std::string> inside = {"ip", "netns", "exec", name_};
  inside.insert(inside.end(), command.begin(), command.end());
  return Run(inside, output);
}

bool TestNetworkNamespace::Create(std::string* error) {
  // The pid in the name keeps parallel test processes apart.
  name_ = "zvtest-" + std::to_string(getpid());
  if (!Run({"ip", "netns", "add", name_})) {
    *error = "cannot create network namespace " + name_;
    name_.clear();
    return false;
  }
  // Opened before setns, so Remove can return the thread to the namespace it started in.
  originalNamespace_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  int target = open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
  entered_ = originalNamespace_ >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
  if (target >= 0) close(target);
  // name_ stays set on this path, so the destructor still deletes the namespace that was added.
  if (!entered_) {
    *error = "cannot enter network namespace " + name_;
    return false;
  }
  // /proc/sys/net belongs to the namespace of the thread that opens it.
  WriteSetting("/proc/sys/net/ipv6/conf/all/disable_ipv6", "1");
  // The default setting covers interfaces made later, so it must be written before the veth pair
  // is created.
  WriteSetting("/proc/sys/net/ipv6/conf/default/disable_ipv6", "1");
  bool made = Run({"ip", "-n", name_, "link", "add", kFirstEnd, "address", "02:00:00:00:aa:01", "type", "veth", "peer",
                   "name", kSecondEnd, "address", "02:00:00:00:bb:01"}) &&
              Run({"ip", "-n", name_, "link", "set", kFirstEnd, "up"}) &&
              Run({"ip", "-n", name_, "link", "set", kSecondEnd, "up"}) &&
              Run({"ip", "-n", name_, "link", "set", "lo", "up"});
  if (!made) *error = "cannot set up the veth pair in " + name_;
  return made;
}

void TestNetworkNamespace::Remove() {
  if (entered_) setns(originalNamespace_, CLONE_NEWNET);
  if (originalNamespace_ >= 0) close(originalNamespace_);
  if (!name_.empty()) Run({"ip", "netns", "del", name_});
  entered_ = false;
  originalNamespace_ = -1;
  name_.clear();
}

TestNetworkNamespace::~TestNetworkNamespace() { Remove(); }
