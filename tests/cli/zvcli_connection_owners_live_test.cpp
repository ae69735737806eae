// zvcli connections on the live driver, inside a network namespace the test makes, run by
// a user who may not look into another user's process: that process's socket is listed
// with the fallback owner text and no error. Needs root (to make the namespace and both
// users' processes); skipped otherwise.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/cli/zvcli_process.h"
#include "tests/engine/capture/network_namespace.h"

namespace {

constexpr uint16_t kPort = 47031;
constexpr const char* kOwnerUser = "65534";
constexpr const char* kReaderUser = "65533";

// A listening socket on 127.0.0.1:kPort held by `sleep` running as kOwnerUser.
class OtherUsersListener {
 public:
  OtherUsersListener() {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0) {
      return;
    }
    std::string user = std::string("--reuid=") + kOwnerUser;
    std::string group = std::string("--regid=") + kOwnerUser;
    child_ = fork();
    if (child_ == 0) {  // keeps the socket across both programs
      execl("/usr/bin/setpriv", "setpriv", user.c_str(), group.c_str(), "--clear-groups", "/usr/bin/sleep", "60",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(listener);
  }
  ~OtherUsersListener() {
    if (child_ <= 0) return;
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }

  // True once the child runs `sleep` as the other user.
  bool WaitUntilSettled() const {
    std::string uidLine = std::string("Uid:\t") + kOwnerUser;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10); std::chrono::steady_clock::now() < end;) {
      std::ifstream status("/proc/" + std::to_string(child_) + "/status");
      std::error_code error;
      auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(child_) + "/exe", error);
      std::stringstream text;
      text << status.rdbuf();
      if (!error && exe == "/usr/bin/sleep" && text.str().find(uidLine) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  pid_t Pid() const { return child_; }

 private:
  pid_t child_ = -1;
};

// The words of the table line of the listener; empty when zvcli did not list it.
std::vector<std::string> ListenerLine(const std::string& output) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("127.0.0.1:" + std::to_string(kPort)) == std::string::npos) continue;
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
  }
  return {};
}

TEST(ZvcliConnectionOwnersLive, AnotherUsersSocketShowsTheFallbackOwnerWithoutAnError) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to create a network namespace and processes of other users; run as root";
  if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/setpriv (util-linux)";
  TestNetworkNamespace space;
  std::string error;
  ASSERT_TRUE(space.Create(&error)) << error;
  OtherUsersListener listener;
  ASSERT_GT(listener.Pid(), 0);
  ASSERT_TRUE(listener.WaitUntilSettled());

  // The reader's own settings and data, in a directory it may write.
  char directory[] = "/tmp/zvowners-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  chmod(directory, 0777);
  std::string home = directory;
  std::vector<std::string> readersEnvironment = {"ZELVORAN_DRIVER=", "HOME=" + home, "ZELVORAN_REGISTRY=" + home + "/reg",
                                                 "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config"};
  ZvcliProcess::Result reader = ZvcliProcess::Run(
      {"connections"}, readersEnvironment,
      {"setpriv", std::string("--reuid=") + kReaderUser, std::string("--regid=") + kReaderUser, "--clear-groups"});
  ZvcliProcess::Result root = ZvcliProcess::Run({"connections"}, {"ZELVORAN_DRIVER="});
  std::filesystem::remove_all(home);

  EXPECT_EQ(reader.exitCode, 0) << reader.err;
  EXPECT_EQ(reader.err, "") << "no error for what may not be read";
  std::vector<std::string> line = ListenerLine(reader.out);
  ASSERT_EQ(line.size(), 8u) << reader.out;
  EXPECT_EQ(line[3], "LISTENING");
  EXPECT_EQ(line[4], "0") << "no process id known";
  EXPECT_EQ(line[5], "Unknown");
  // Root may look: the same socket with its owner, so the listing above is of a known socket.
  std::vector<std::string> seenByRoot = ListenerLine(root.out);
  ASSERT_EQ(seenByRoot.size(), 8u) << root.out;
  EXPECT_EQ(seenByRoot[4], std::to_string(listener.Pid()));
  EXPECT_EQ(seenByRoot[5], "/usr/bin/sleep");
}

}  // namespace
