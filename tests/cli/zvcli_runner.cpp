/*
 * Starts the zvcli program at ZV_ZVCLI_PATH as a child process with posix_spawn. Its standard
 * input is opened from the given file, and its standard output and error go to two scratch files
 * that each run truncates. It then waits for the child and returns the exit code together with
 * both outputs, which it reads back from those files.
 */
#include "tests/cli/zvcli_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/test_files.h"

extern char** environ;

namespace zv::test {

ZvcliResult RunZvcli(const std::vector<std::string>& arguments, const std::string& input) {
  std::string outPath = ScratchPath("zvcli.out");
  std::string errPath = ScratchPath("zvcli.err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> all = {ZV_ZVCLI_PATH};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, ZV_ZVCLI_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start zvcli");
  int status = 0;
  waitpid(pid, &status, 0);
  ZvcliResult result;
  // A child that a signal ends reports 128 plus the signal number, so a crash cannot pass for an
  // ordinary exit code.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadText(outPath);
  result.err = ReadText(errPath);
  return result;
}

}  // namespace zv::test
