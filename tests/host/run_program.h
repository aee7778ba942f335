#pragma once
// Runs a program of the project as a child process, as a user would: its own
// environment (the UNCHAINED_ settings of the test, none inherited), standard
// output and error kept in files.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace pc::host::testing {

using Environment = std::map<std::string, std::string>;

struct Finished {
  bool exited = false;  // false: killed by a signal, or stopped at the timeout
  int status = -1;      // exit status when exited
  std::string out, err;
};

class Child {
 public:
  // Starts argv[0] with the environment of this process, less every
  // UNCHAINED_ variable, with env added (replacing what it names).
  Child(const std::vector<std::string>& argv, const Environment& env, const std::string& work_dir);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool running();
  std::string out() const;  // standard output so far
  // Waits for the end (killing the child after timeout).
  Finished wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  void kill_now();

 private:
  pid_t pid_ = -1;
  std::string out_path_, err_path_;
  bool reaped_ = false;
  int wait_status_ = 0;
};

Finished run_program(const std::vector<std::string>& argv, const Environment& env, const std::string& work_dir);

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);
// A fresh empty directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The test program of programs/host_probe.cpp.
std::string probe_path();

}  // namespace pc::host::testing
