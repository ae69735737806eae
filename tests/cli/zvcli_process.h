// zvcli as a child process of a test: started with extra environment, watched while it
// runs, signalled, and finished with its exit code and output.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class ZvcliProcess {
 public:
  struct Result {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
  };

  // Runs `prefix` + zvcli + arguments (prefix: e.g. a program that drops privileges),
  // with the test's environment plus `environment` ("NAME=value").
  ZvcliProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::vector<std::string>& prefix = {});
  ~ZvcliProcess();
  ZvcliProcess(const ZvcliProcess&) = delete;
  ZvcliProcess& operator=(const ZvcliProcess&) = delete;

  bool Started() const { return child_ > 0; }
  // Reads output until stdout holds `text`; false when the limit passes or output ends first.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // The same for stderr.
  bool WaitForErrorOutput(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10));
  void Signal(int signalNumber);
  // Reads the rest of the output and waits for the exit.
  Result Finish();

  // Runs to the end.
  static Result Run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                    const std::vector<std::string>& prefix = {});

 private:
  bool WaitFor(const std::string& output, const std::string& text, std::chrono::milliseconds limit);
  // Reads what is available within timeoutMs; false once both outputs have ended.
  bool ReadSome(int timeoutMs);

  pid_t child_ = -1;
  int out_ = -1;
  int err_ = -1;
  Result result_;
};
