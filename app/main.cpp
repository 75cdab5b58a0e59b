/*
 * Turns the command line into an exit code: a parse error prints the usage text to stderr and
 * returns 2, help and version answer at once, and the rest goes to Launch.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/launch.h"
#include "app/options.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const hd::app::ParseResult parsed = hd::app::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "horndash: " << parsed.error << "\n" << hd::app::Usage();
    return 2;
  }
  if (parsed.options.help) {
    std::cout << hd::app::Usage();
    return 0;
  }
  if (parsed.options.version) {
    std::cout << "horndash " << HORNDASH_VERSION << "\n";
    return 0;
  }
  return hd::app::Launch(parsed.options, std::cout, std::cerr);
}
