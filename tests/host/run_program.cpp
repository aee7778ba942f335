/*
 * Starts a program as a child process with its output going to files, collects how it ended, and
 * gives the tests their small file helpers. The Child constructor spawns the process, running()
 * polls and reaps it without blocking, and wait() repeats that until the end or the deadline
 * before reading both files back. The flag reaped_ ties these together: once it is set, the pid is
 * neither signalled nor waited for again.
 */
#include "tests/host/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace pc::host::testing {

std::string read_text(const std::string& path) {
  // A file that cannot be opened reads as an empty string, just as an empty file does.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  if (!file) throw std::runtime_error("cannot write " + path);
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "unchained-host-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal here instead of throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string probe_path() { return UNCHAINED_HOST_PROBE; }

Child::Child(const std::vector<std::string>& argv, const Environment& env, const std::string& work_dir) {
  static int serial = 0;
  const std::string stem = work_dir + "/child-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  out_path_ = stem + ".out";
  err_path_ = stem + ".err";

  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name.rfind("UNCHAINED_", 0) != 0 && !env.count(name)) env_strings.push_back(entry);
  }
  for (const auto& [name, value] : env) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp, args;
  // Pointers are taken only once env_strings is complete, as a later push_back could move the
  // strings and leave them dangling.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto& s : argv_copy) args.push_back(s.data());
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in order, so the change of directory comes last: a relative work_dir in the
  // output paths is still resolved from the parent's directory.
  posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
  const int result = ::posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number, so the message is made from result and not from errno.
  if (result != 0) throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(result));
}

Child::~Child() {
  if (!reaped_) {
    kill_now();
    wait(std::chrono::seconds(5));
  }
}

bool Child::running() {
  if (reaped_) return false;
  // With WNOHANG, waitpid returns 0 while the child still runs; only its own pid means that it
  // ended and that wait_status_ is filled in.
  if (::waitpid(pid_, &wait_status_, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

std::string Child::out() const { return read_text(out_path_); }

void Child::kill_now() {
  if (!reaped_) ::kill(pid_, SIGKILL);
}

Finished Child::wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      // SIGKILL cannot be caught, so the blocking waitpid that follows is not left to the child's
      // goodwill.
      kill_now();
      ::waitpid(pid_, &wait_status_, 0);
      reaped_ = true;
      Finished killed;
      killed.err = "(stopped after the test's timeout)\n" + read_text(err_path_);
      killed.out = read_text(out_path_);
      return killed;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Finished finished;
  finished.exited = WIFEXITED(wait_status_);
  finished.status = finished.exited ? WEXITSTATUS(wait_status_) : -1;
  finished.out = read_text(out_path_);
  finished.err = read_text(err_path_);
  return finished;
}

Finished run_program(const std::vector<std::string>& argv, const Environment& env, const std::string& work_dir) {
  Child child(argv, env, work_dir);
  return child.wait();
}

}  // namespace pc::host::testing
