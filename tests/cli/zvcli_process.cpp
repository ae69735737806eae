/*
 * Runs zvcli as a child with stdout and stderr on pipes, and collects both into `result_` as it
 * reads. The constructor spawns the child. ReadSome polls both pipes and closes each at end of
 * file. WaitFor loops over ReadSome until a text appears or a deadline passes. Finish drains both
 * pipes to their end, then reaps the child. The destructor kills and reaps any child Finish did
 * not.
 */
#include "tests/cli/zvcli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ZvcliProcess::ZvcliProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                           const std::vector<std::string>& prefix) {
  // The prefix words come first, so argv[0] is the prefix's program when one is given.
  // posix_spawnp searches PATH for it.
  std::vector<std::string> words = prefix;
  words.push_back(ZV_ZVCLI_PATH);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = environment;
  // The extra variables are listed ahead of all inherited ones.
  for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps the parent's pipe ends out of the child. dup2 onto descriptors 1 and 2
  // clears the flag on those copies. On failure the descriptors stay -1, so Started() is false and
  // ReadSome returns false.
  if (pipe2(outPipe, O_CLOEXEC) != 0) return;
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  if (posix_spawnp(&child_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write ends, or reads would never see end of file after the child
  // exits.
  close(outPipe[1]);
  close(errPipe[1]);
  out_ = outPipe[0];
  err_ = errPipe[0];
}

ZvcliProcess::~ZvcliProcess() {
  // Only a child that Finish has not reaped is killed here.
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

bool ZvcliProcess::ReadSome(int timeoutMs) {
  // poll ignores entries whose descriptor is negative, so a closed pipe is skipped.
  pollfd waits[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  if (out_ < 0 && err_ < 0) return false;
  // A timeout or poll error still counts as "keep going"; only two closed pipes end the reading.
  if (poll(waits, 2, timeoutMs) <= 0) return true;
  int* fds[2] = {&out_, &err_};
  std::string* texts[2] = {&result_.out, &result_.err};
  for (int i = 0; i < 2; ++i) {
    // A set revents can be POLLHUP. A read returning 0 or an error then closes that pipe.
    if (waits[i].revents == 0) continue;
    char chunk[4096];
    ssize_t got = read(*fds[i], chunk, sizeof chunk);
    if (got > 0) {
      texts[i]->append(chunk, static_cast<size_t>(got));
    } else {
      close(*fds[i]);
      *fds[i] = -1;
    }
  }
  return true;
}

bool ZvcliProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
  return WaitFor(result_.out, text, limit);
}

bool ZvcliProcess::WaitForErrorOutput(const std::string& text, std::chrono::milliseconds limit) {
  return WaitFor(result_.err, text, limit);
}

bool ZvcliProcess::WaitFor(const std::string& output, const std::string& text, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // Output already holding the text returns at once. Each round waits at most 50 ms, so the
  // deadline is overshot by at most that much.
  while (output.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline || !ReadSome(50)) return false;
  }
  return true;
}

void ZvcliProcess::Signal(int signalNumber) {
  if (child_ > 0) kill(child_, signalNumber);
}

ZvcliProcess::Result ZvcliProcess::Finish() {
  // Returns only once both pipes have closed, with each wait lasting up to a second.
  while (ReadSome(1000)) {
  }
  int status = 0;
  if (child_ > 0 && waitpid(child_, &status, 0) == child_ && WIFEXITED(status)) result_.exitCode = WEXITSTATUS(status);
  // Reset so the destructor does not signal or wait on an already reaped pid.
  child_ = -1;
  return result_;
}

ZvcliProcess::Result ZvcliProcess::Run(const std::vector<std::string>& arguments,
                                       const std::vector<std::string>& environment,
                                       const std::vector<std::string>& prefix) {
  ZvcliProcess process(arguments, environment, prefix);
  return process.Finish();
}
