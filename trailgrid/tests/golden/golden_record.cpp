// Writes the golden file of the current build to standard output:
//   trailgrid_golden_record DATA_DIR > DATA_DIR/golden_answers.txt
// Only for a deliberate change of answers; the test never rewrites the file.
#include <cstdio>
#include <iostream>

#include "golden_set.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: trailgrid_golden_record DATA_DIR > DATA_DIR/golden_answers.txt\n";
        return 1;
    }
    for (const std::string& name : GoldenAreaNames()) {
        std::string error;
        const auto lines = ComputeGoldenLines(argv[1], name, error);
        if (!error.empty()) {
            std::cerr << error << '\n';
            return 1;
        }
        for (const GoldenLine& line : lines) std::cout << FormatGoldenLine(line) << '\n';
    }
    return std::cout.flush() ? 0 : 1;
}
