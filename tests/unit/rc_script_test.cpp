// The committed Windows resource script is what the shared resource data
// gives: byte for byte what make_rc writes now, and, read back, the same menu,
// dialogs, controls, strings and bitmaps as the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resources/ui_resources.h"

namespace {

namespace fs = std::filesystem;

// scriptPath is built from sourceDir while the program starts, and constants in one source file
// are initialized in the order they stand, so sourceDir has to come first.
const fs::path sourceDir = VORLAX_SOURCE_DIR;
const fs::path scriptPath = sourceDir / "resources" / "vorlax.rc";

// Binary mode keeps the line ends as stored, which the byte-for-byte comparison needs. A file that
// cannot be opened gives an empty string rather than an error, so SetUp checks for the script
// first.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits at each '\n' and drops it. A final newline adds no empty line, so "a\n" and "a" both give
// one line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Strips blanks only, at both ends; tabs stay. Text made of nothing but blanks gives "".
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A script string literal at `at` (the opening quote): its text, quotes
// undoubled; `at` moves past the closing quote.
std::string Literal(const std::string& line, size_t* at)
{
    std::string text;
    size_t i = *at + 1;
    for (; i < line.size(); ++i) {
        // A doubled quote stands for one quote and does not end the literal: "a""b" gives a"b. A
        // single quote ends it.
        if (line[i] == '"') {
            if (i + 1 < line.size() && line[i + 1] == '"') {
                text += '"';
                ++i;
                continue;
            }
            break;
        }
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        text += line[i];
    }
    *at = i + 1;
    return text;
}

// Quotes have no meaning here, so a field must not contain a comma. That is why ParseControl takes
// the control's text off before splitting the rest.
std::vector<std::string> SplitFields(const std::string& text)
{
    std::vector<std::string> fields;
    std::istringstream in(text);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(Trimmed(field));
    return fields;
}

// One CONTROL line taken apart. className keeps its quotes from the script, and style holds the
// whole expression with its bars, to be searched with HasFlag.
struct ScriptControl {
    std::string text;
    int id = 0;
    std::string className;
    std::string style;
    int x = 0, y = 0, w = 0, h = 0;
};

// Compares whole words, so SS_LEFT is not found inside a longer name. A bar is a word of its own,
// which needs blanks around it.
bool HasFlag(const std::string& style, const std::string& flag)
{
    std::istringstream in(style);
    for (std::string word; in >> word;)
        if (word == flag)
            return true;
    return false;
}

// `CONTROL "text" | number, id, "class", style, x, y, w, h`
bool ParseControl(const std::string& line, ScriptControl* control)
{
    const std::string body = Trimmed(line);
    if (body.rfind("CONTROL ", 0) != 0)
        return false;
    // Skips the 8 characters of "CONTROL ". At least one more follows, because Trimmed has removed
    // any blanks at the end.
    size_t at = 8;
    std::string rest;
    if (body[at] == '"') {
        control->text = Literal(body, &at);
        rest = body.substr(at);
    } else {
        // An icon control has a bare number where others have quoted text; its digits become the
        // text.
        const size_t comma = body.find(',', at);
        control->text = body.substr(at, comma - at);
        rest = body.substr(comma);
    }
    // In both branches the comma after the text is still in rest. From `CONTROL "OK", 1, "Button",
    // BS_PUSHBUTTON, 5, 6, 50, 14` this leaves "1" to "14", seven fields.
    std::vector<std::string> fields = SplitFields(rest.substr(rest.find(',') + 1));
    if (fields.size() != 7)
        return false;
    control->id = std::stoi(fields[0]);
    control->className = fields[1];
    control->style = fields[2];
    control->x = std::stoi(fields[3]);
    control->y = std::stoi(fields[4]);
    control->w = std::stoi(fields[5]);
    control->h = std::stoi(fields[6]);
    return true;
}

// The lines of the block that follows the first line starting with `header`,
// from its BEGIN to the matching END; the lines before BEGIN go to `preamble`.
std::vector<std::string> Block(const std::vector<std::string>& lines, const std::string& header,
                               std::vector<std::string>* preamble = nullptr)
{
    std::vector<std::string> block;
    size_t i = 0;
    // rfind from position 0 can match only at the start, so this is a prefix test on the untrimmed
    // line. With no match the index runs off the end and the block is empty.
    while (i < lines.size() && lines[i].rfind(header, 0) != 0)
        ++i;
    for (++i; i < lines.size() && Trimmed(lines[i]) != "BEGIN"; ++i)
        if (preamble)
            preamble->push_back(lines[i]);
    // Counts the inner BEGINs still open. After one inner BEGIN it is 1; the first END finds 1 and
    // lowers it to 0, and the next END finds 0 and closes the block.
    int depth = 0;
    for (++i; i < lines.size(); ++i) {
        const std::string word = Trimmed(lines[i]);
        if (word == "END" && depth-- == 0)
            break;
        if (word == "BEGIN")
            ++depth;
        // Inner BEGIN and END lines are kept in the block, so a caller that does not want them
        // must filter them out.
        block.push_back(lines[i]);
    }
    return block;
}

class ResourceScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty script.
        ASSERT_TRUE(fs::exists(scriptPath)) << scriptPath;
        lines = Lines(ReadFile(scriptPath));
    }
    std::vector<std::string> lines;
};

TEST_F(ResourceScript, IsWhatMakeRcWritesFromTheSharedData)
{
    const fs::path tool = VORLAX_MAKE_RC_PROGRAM;
    ASSERT_TRUE(fs::exists(tool)) << tool;
    // The new script goes to the build directory, so the committed one is left alone.
    const fs::path fresh = fs::path(VORLAX_BINARY_DIR) / "vorlax_rc_check.rc";
    const std::string command = tool.string() + " " + fresh.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string made = ReadFile(fresh), committed = ReadFile(scriptPath);
    // Removed once both texts are in memory and before they are compared, so a mismatch leaves no
    // file behind.
    fs::remove(fresh);
    if (made == committed)
        return;
    // Name the first line that differs rather than print both scripts.
    const std::vector<std::string> want = Lines(made), have = Lines(committed);
    // Counts from 0, hence the + 1 in the message. If one script is the beginning of the other,
    // the shorter side shows "<end>"; if they differ only in the final newline, both sides do.
    size_t line = 0;
    while (line < want.size() && line < have.size() && want[line] == have[line])
        ++line;
    ADD_FAILURE() << "resources/vorlax.rc is out of date (run make_rc resources/vorlax.rc); line "
                  << line + 1 << " is \"" << (line < have.size() ? have[line] : "<end>")
                  << "\", make_rc writes \"" << (line < want.size() ? want[line] : "<end>") << "\"";
}

// Flattens both menus to a list of entries. Texts, commands and order are compared, but not which
// popup an entry belongs to, since the ends of popups are left out on both sides.
TEST_F(ResourceScript, MenuHasEveryEntryInOrder)
{
    std::vector<std::string> expected;
    for (int i = 0; i < mainMenuCount; ++i) {
        const MenuEntry& e = mainMenu[i];
        switch (e.kind) {
        case MENU_POPUP:
            expected.push_back(std::string("POPUP \"") + e.text + "\"");
            break;
        case MENU_ITEM:
            expected.push_back(std::string("MENUITEM \"") + e.text + "\", " +
                               std::to_string(e.command));
            break;
        case MENU_SEPARATOR:
            expected.push_back("MENUITEM SEPARATOR");
            break;
        case MENU_END_POPUP:
            break;
        }
    }
    std::vector<std::string> found;
    for (const std::string& line : Block(lines, std::to_string(MAIN_RESOURCE_ID) + " MENU")) {
        const std::string word = Trimmed(line);
        if (word != "BEGIN" && word != "END")
            found.push_back(word);
    }
    EXPECT_EQ(found, expected);
}

// Every template: frame, caption, font, and each control with its number,
// class, style, group and tab stop, and rectangle, in the data's order.
TEST_F(ResourceScript, DialogsMatchTheirTemplates)
{
    // One frame style is expected of every template; the data has no say in it.
    const char* const frame =
        "STYLE DS_MODALFRAME | DS_3DLOOK | DS_CONTEXTHELP | WS_POPUP | WS_CAPTION | WS_SYSMENU";
    for (int d = 0; d < dialogTemplateCount; ++d) {
        const DialogTemplate& t = dialogTemplates[d];
        SCOPED_TRACE("dialog " + std::to_string(t.id));
        char header[64];
        std::snprintf(header, sizeof header, "%d DIALOG %d, %d, %d, %d", t.id, t.x, t.y, t.w, t.h);
        // The header holds the number and the rectangle, so finding the exact line already checks
        // both. Block needs only a prefix.
        ASSERT_NE(std::find(lines.begin(), lines.end(), header), lines.end()) << header;

        std::vector<std::string> preamble;
        const std::vector<std::string> body = Block(lines, header, &preamble);
        std::vector<std::string> wanted = {frame, std::string("CAPTION \"") + t.title + "\""};
        if (t.font)
            wanted.push_back("FONT " + std::to_string(t.pointSize) + ", \"" + t.font + "\"");
        // Compares everything between header and BEGIN, so an extra line or another order fails as
        // well.
        EXPECT_EQ(preamble, wanted);

        // Must be fatal: the loop below indexes body by the template's item count.
        ASSERT_EQ(body.size(), static_cast<size_t>(t.itemCount));
        for (int i = 0; i < t.itemCount; ++i) {
            const DialogItem& item = t.items[i];
            SCOPED_TRACE("control " + std::to_string(i) + ": " + body[i]);
            ScriptControl c;
            ASSERT_TRUE(ParseControl(body[i], &c));
            EXPECT_EQ(c.id, item.id);
            EXPECT_EQ(c.text, item.kind == ITEM_ICON ? std::to_string(item.iconId) : item.text);
            const bool button = item.kind == ITEM_DEFPUSHBUTTON || item.kind == ITEM_PUSHBUTTON ||
                                item.kind == ITEM_GROUPBOX || item.kind == ITEM_AUTORADIOBUTTON;
            EXPECT_EQ(c.className, button ? "\"Button\"" : "\"Static\"");
            // Indexed by item.kind, so the names must stand in the order of the ITEM_ values.
            const char* kindStyle[] = {
                "BS_DEFPUSHBUTTON", "BS_PUSHBUTTON", "BS_GROUPBOX", "BS_AUTORADIOBUTTON",
                "SS_LEFT",          "SS_CENTER",     "SS_ICON"};
            EXPECT_TRUE(HasFlag(c.style, kindStyle[item.kind])) << c.style;
            // Comparing with the data's flag catches a tab stop too many as well as one missing.
            EXPECT_EQ(HasFlag(c.style, "WS_TABSTOP"), item.tabStop) << c.style;
            EXPECT_EQ(HasFlag(c.style, "WS_GROUP"), item.group) << c.style;
            EXPECT_EQ((std::vector<int>{c.x, c.y, c.w, c.h}),
                      (std::vector<int>{item.x, item.y, item.w, item.h}));
        }
    }
}

TEST_F(ResourceScript, StringTableHasEveryString)
{
    std::vector<std::pair<int, std::string>> found;
    for (const std::string& line : Block(lines, "STRINGTABLE")) {
        const std::string body = Trimmed(line);
        const size_t comma = body.find(',');
        // The first quote opens the text and the number stands before the first comma, so commas
        // inside the text do no harm.
        size_t at = body.find('"');
        ASSERT_NE(at, std::string::npos) << line;
        found.emplace_back(std::stoi(body.substr(0, comma)), Literal(body, &at));
    }
    std::vector<std::pair<int, std::string>> expected;
    for (int i = 0; i < stringTableCount; ++i)
        expected.emplace_back(stringTable[i].id, stringTable[i].text);
    EXPECT_EQ(found, expected);
}

// The bitmaps named are exactly the files beside the script, and the icon is there.
TEST_F(ResourceScript, NamesEveryBitmapFileAndTheIcon)
{
    std::vector<std::string> named;
    bool icon = false;
    for (const std::string& line : lines) {
        int id = 0;
        char file[64] = "";
        // %63 leaves room for the terminating NUL in file. Only a line that gives both number and
        // name counts.
        if (std::sscanf(line.c_str(), "%d BITMAP \"%63[^\"]\"", &id, file) == 2) {
            EXPECT_EQ(std::string(file), "bitmaps/" + std::to_string(id) + ".bmp");
            named.push_back(file);
        }
        if (line == std::to_string(MAIN_RESOURCE_ID) + " ICON \"vorlax.ico\"")
            icon = true;
    }
    std::vector<std::string> present;
    for (const auto& entry : fs::directory_iterator(sourceDir / "resources" / "bitmaps"))
        if (entry.path().extension() == ".bmp")
            present.push_back("bitmaps/" + entry.path().filename().string());
    // A directory is listed in no fixed order, so only this side is sorted. The script must name
    // its bitmaps in string order, where "bitmaps/10.bmp" comes before "bitmaps/9.bmp".
    std::sort(present.begin(), present.end());
    EXPECT_EQ(named, present);
    EXPECT_TRUE(icon);
    EXPECT_TRUE(fs::exists(sourceDir / "resources" / "vorlax.ico"));
}

} // namespace
