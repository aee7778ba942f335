#pragma once
// The asset converter's command line: `unchained-assets GROUP COMMAND ...`.

#include <string>
#include <vector>

namespace assets {

// Runs one command line (without the program's name); the exit status: 0
// done, 1 a file could not be read or written, 2 bad usage. Messages go to
// standard error, listings and help to standard output.
int run_command_line(const std::vector<std::string>& args);

}  // namespace assets
