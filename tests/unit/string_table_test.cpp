// The string duty shared by the hosts without a resource section.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/host.h"
#include "resources/ids.h"

namespace {

// Runs Host_LoadString over a table of ids and buffer sizes, checking the returned length and the
// text left behind; a separate test covers a null buffer and a zero size.
struct LoadCase {
    const char* name;
    int id;
    int size;
    std::string text; // what the buffer holds afterwards
    // Excludes the terminator: size 7 leaves room for the 6 characters of "Vorlax".
    int length;
};

void PrintTo(const LoadCase& c, std::ostream* out)
{
    *out << "string " << c.id << " into " << c.size
         << " bytes: " << ::testing::PrintToString(c.text) << ", length " << c.length;
}

class StringTableLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(StringTableLoad, CutsToFitAndAlwaysTerminates)
{
    const LoadCase& c = GetParam();
    char buffer[64];
    // With no zero byte beforehand, the terminator that ends the string below must come from the
    // call.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(Host_LoadString(c.id, buffer, c.size), c.length);
    EXPECT_EQ(std::string(buffer), c.text);
}

const std::string mainWindowText = "Vorlax 2.0 cannot create its main window.";

INSTANTIATE_TEST_SUITE_P(
    Cases, StringTableLoad,
    ::testing::Values(LoadCase{"Whole", TEXT_NO_MAIN_WINDOW, 64, mainWindowText, 41},
                      LoadCase{"Cut", TEXT_NO_MAIN_WINDOW, 7, "Vorlax", 6},
                      LoadCase{"RoomForTheTerminatorOnly", TEXT_NO_MAIN_WINDOW, 1, "", 0},
                      LoadCase{"Absent", 9999, 64, "", 0}),
    [](const ::testing::TestParamInfo<LoadCase>& test) { return test.param.name; });

TEST(StringTableTest, NoBufferIsNoString)
{
    EXPECT_EQ(Host_LoadString(TEXT_NO_MAIN_WINDOW, nullptr, 64), 0);
    char one = 'x';
    // Size 0 has no room even for a terminator, so the byte must stay 'x'.
    EXPECT_EQ(Host_LoadString(TEXT_NO_MAIN_WINDOW, &one, 0), 0);
    EXPECT_EQ(one, 'x');
}

} // namespace
