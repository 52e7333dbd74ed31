// The Linux desktop program.
#include "hosts/qt/program.h"

int main(int argc, char** argv)
{
    QtRunProgram(argc, argv);
}
