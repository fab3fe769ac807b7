#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "options.h"
#include "runner.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = ParseOptions(args, error);
    if (!options) {
        std::cerr << "trailgrid-bench: " << error << "\n(trailgrid-bench --help shows the usage)\n";
        return ExitBadInput;
    }
    if (options->Help) {
        std::cout << UsageText;
        return ExitChecked;
    }
    return RunBench(*options, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
