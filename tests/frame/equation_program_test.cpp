// The equation store and editor in the real program: a store whose header is
// damaged is kept aside at start-up with the operator told, and an equation
// written in the editor opened from the Configure menu lands in the store.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/strings.h"
#include "logging/equation_ids.h"
#include "logging/equation_store.h"
#include "support/press.h"
#include "support/program.h"
#include "resources/resource_ids.h"
#include "support/test_env.h"

namespace {

// Returns an empty vector for a file that can't be opened as well as for an empty one, so a
// missing file shows up as a failed comparison in the test. The int c keeps a 0xFF byte distinct
// from EOF.
std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(file);
    }
    return bytes;
}

// Returns void because gtest's fatal assertions need it; a failed open is reported with the path.
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A header named headerName and one equation.
std::vector<unsigned char> Store(const char* headerName)
{
    // Zeroed first, so the bytes the strings leave unset are fixed and whole files can be compared
    // byte for byte.
    EquationRecord records[2] = {};
    std::strcpy(records[0].name, headerName);
    std::strcpy(records[1].name, "Kept");
    std::strcpy(records[1].text, "1+1");
    const auto* raw = reinterpret_cast<const unsigned char*>(records);
    return std::vector<unsigned char>(raw, raw + sizeof records);
}

TEST(EquationProgramTest, DamagedStoreIsKeptAsideAndTheEditorSavesIntoTheNewOne)
{
    const ProgramFolders folders(MakeTempFolder("eqprogram"));
    const std::string data = folders.DataFolder();
    CreateFolderPathFromString(data);
    const std::vector<unsigned char> damaged = Store("Broken header");
    WriteFileBytes(data + "equation.dat", damaged);

    // The notice comes while the main window is being made, before it shows.
    RunningProgram program;
    ASSERT_TRUE(program.Launch(folders));
    bool started = false;
    // The notice holds up the main window until it is answered, so the wait for that window runs
    // on its own thread while this one finds the box and presses OK.
    std::thread starter([&] { started = program.WaitForMainWindow(); });
    HWND box = WaitForWindow([&] { return FindProcessWindow(program.ProcessId(), "#32770", "Pellucor"); }, 60000);
    std::string notice;
    if (box) {
        // 0xFFFF is the control id of a message box's text.
        notice = TextOf(GetDlgItem(box, 0xFFFF));
        EXPECT_TRUE(Press(GetDlgItem(box, IDOK)));
    }
    // Joined before any fatal assertion can return: destroying a joinable thread would end the
    // test process, and started may only be read once its writer is done.
    starter.join();
    ASSERT_TRUE(started);
    EXPECT_NE(notice.find("equation.dat.1.bak"), std::string::npos) << notice;
    EXPECT_EQ(FileBytes(data + "equation.dat.1.bak"), damaged);
    std::vector<unsigned char> header = Store("Unknown Eqn");
    // Cuts off the "Kept" record: the new store is the header record alone, 1024 bytes.
    header.resize(1024);
    EXPECT_EQ(FileBytes(data + "equation.dat"), header);

    ASSERT_TRUE(program.Choose(IDM_EQUATIONS));
    HWND editor = program.Dialog("Equation Editor");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(Type(GetDlgItem(editor, IDC_EQ_NAME), "Twice"));
    ASSERT_TRUE(Type(GetDlgItem(editor, IDC_EQ_TEXT), "ElapsedTime*2"));
    ASSERT_TRUE(Press(GetDlgItem(editor, IDC_EQ_SAVE)));
    EXPECT_EQ(program.AnswerBox("Equation Saved", IDOK), "The equation has been saved");
    ASSERT_TRUE(Press(GetDlgItem(editor, IDCANCEL)));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(editor); }, 30000));
    EXPECT_TRUE(program.Close());

    const std::vector<unsigned char> store = FileBytes(data + "equation.dat");
    // Header plus one equation, 2 * 1024 bytes; fatal, as the reads below index into the second
    // record.
    ASSERT_EQ(store.size(), 2048u);
    // Within a record the name starts at byte 1 and the text at byte 32, so here at 1025 and 1056.
    EXPECT_STREQ(reinterpret_cast<const char*>(&store[1024 + 1]), "Twice");
    EXPECT_STREQ(reinterpret_cast<const char*>(&store[1024 + 32]), "ElapsedTime*2");
}

}  // namespace
