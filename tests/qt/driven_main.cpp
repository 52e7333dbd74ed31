// The Qt program played by synthetic input, for tools/qt_tsan.sh:
//   vorlax_qt_driven SECONDS [program arguments]
#include <cstdio>
#include <cstdlib>

#include "hosts/qt/program.h"
#include "tests/qt/synthetic_input.h"

namespace {

long seconds = 0;

void StartInput()
{
    QtStartSyntheticInput(seconds);
}

} // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    seconds = argc > 1 ? std::strtol(argv[1], &end, 10) : 0;
    if (argc < 2 || *end != '\0' || seconds <= 0) {
        std::fprintf(stderr, "usage: %s SECONDS [program arguments]\n", argv[0]);
        return 2;
    }
    // The program sees its own name and the arguments after SECONDS.
    argv[1] = argv[0];
    QtRunProgram(argc - 1, argv + 1, StartInput);
}
