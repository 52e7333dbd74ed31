// The Qt host's test groups, all in one run or one group at a time:
//   vorlax_qt_tests                          every group
//   vorlax_qt_tests GROUP [QTest options]    one group, e.g.
//   vorlax_qt_tests QtProgramTest keysDriveTheCannon
//   vorlax_qt_tests --groups                 the groups' names, one a line
// ctest runs each test function as an entry of its own (qt_discover.cmake),
// so the slow runs of the real program go side by side. The settings go to a
// fresh directory for the whole process, set before Qt first looks up its
// paths.
#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "tests/qt/qt_tests.h"

namespace {

struct Group {
    const char* name;
    int (*run)(int argc, char** argv);
};
const Group GROUPS[] = {
    {"QtUnitsTest", RunQtUnitTests},
    {"QtWindowTest", RunQtWindowTests},
    {"QtProgramTest", RunQtProgramTests},
    {"QtGamepadTest", RunQtGamepadTests},
    {"QtComfortTest", RunQtComfortTests},
    {"QtStoreTest", RunQtStoreTests},
    {"QtScoreUnitsTest", RunQtScoreUnitsTests},
    {"QtScoresTest", RunQtScoresTests},
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc == 2 && std::strcmp(argv[1], "--groups") == 0) {
        for (const Group& group : GROUPS)
            std::printf("%s\n", group.name);
        return 0;
    }
    // QApplication took its own options; a group's name may come first.
    if (argc > 1 && argv[1][0] != '-') {
        for (const Group& group : GROUPS) {
            if (std::strcmp(argv[1], group.name) == 0) {
                // The group sees the program's name and what follows its own.
                argv[1] = argv[0];
                return group.run(argc - 1, argv + 1) == 0 ? 0 : 1;
            }
        }
        std::fprintf(stderr, "no test group %s; the groups:", argv[1]);
        for (const Group& group : GROUPS)
            std::fprintf(stderr, " %s", group.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    int failed = 0;
    for (const Group& group : GROUPS)
        failed += group.run(argc, argv);
    return failed == 0 ? 0 : 1;
}
