// unchained-assets GROUP COMMAND ...: converts between the engine's files and
// PNG pictures, text palettes and Tiled maps (see --help).
#include <string>
#include <vector>

#include "tools/assets/commands.h"

int main(int argc, char** argv) {
  return assets::run_command_line(std::vector<std::string>(argv + 1, argv + argc));
}
