// The real program reads a CSV file in through "Open CSV File ...", shows
// its rows, refuses a file that is not ours without losing them, refuses to
// log on top of them, and exports them again behind the progress dialog.
// START needs a connected instrument with a selection (the file's columns
// give it one), so a simulated instrument is connected first, as an
// operator would.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/strings.h"
#include "kzbsim/kzbsim.h"
#include "link/slots.h"
#include "resources/resource_ids.h"
#include "support/press.h"
#include "support/program.h"
#include "support/program_bench.h"
#include "support/test_env.h"
#include "views/results_export_ids.h"

namespace {


class CsvProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = MakeTempFolder("csv-program");
        const std::string results = folder_ + "Results\\";
        CreateFolderPath(results.c_str());
        folders_ = std::make_unique<ProgramFolders>(folder_ + "AppData\\");
        ASSERT_TRUE(folders_->MakeDataFolder());
        FILE* ini = std::fopen((folders_->DataFolder() + "Tandrel.ini").c_str(), "w");
        ASSERT_NE(ini, nullptr);
        std::fprintf(ini, "[Init]\nCreated=1\n[Results]\nResultsPath=%s\nResultsFilename=Run.DAT\n", results.c_str());
        std::fclose(ini);
        sim_.LoadCompleteConfiguration();
        ASSERT_TRUE(sim_.ListenTcp(TestIpAddress(TestGroup::Frame, 60)));
    }
    void TearDown() override
    {
        program_.Stop();
        sim_.Stop();
    }
    void Write(const std::string& path, const std::string& text)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    int ListedRows() const { return ListLines(GetDlgItem(view_, kResultsList)); }
    void Import(const std::string& path)
    {
        ASSERT_TRUE(program_.Choose(IDM_OPEN_CSV));
        program_.AnswerFileDialog("Open", path);
    }

    std::string folder_;
    std::unique_ptr<ProgramFolders> folders_;
    kzbsim::Instrument sim_{SeriesKzb68};
    RunningProgram program_;
    HWND view_ = nullptr;
};

TEST_F(CsvProgramTest, ImportShowsTheRowsAndExportWritesThemAgain)
{
    const std::string file = folder_ + "run.txt";
    const std::string rows = "12:00:00.000,1.50000E0,-2.00000E-3\r\n"
                             "12:00:01.250,2.50000E0,-3.00000E-3\r\n"
                             "12:00:02.500,3.50000E0,-4.00000E-3\r\n";
    Write(file, "#8193685\r\nTime,Watts PH1 KZB1,Watts PH2 KZB1\r\n" + rows);
    Write(folder_ + "hostile.txt", "#8193685\r\nTime,Watts PH1 KZB9\r\n12:00:00.000,1.0E0\r\n");

    ASSERT_TRUE(program_.Start(*folders_));
    view_ = FindWindowExA(program_.main, nullptr, "QvTandrelMeasureWClass", nullptr);
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(ConnectThroughDialog(program_, {{true, TestIpAddress(TestGroup::Frame, 60)}}));
    ASSERT_TRUE(Tick(GetDlgItem(view_, kRealTimeTableRadio)));

    Import(file);
    EXPECT_TRUE(WaitUntil([this] { return ListedRows() == 3; }, 30000)) << ListedRows();
    EXPECT_EQ(TextOf(GetDlgItem(view_, kElapsedTimeField)), "00:00:02");

    // A file that is not ours: the message, and the rows stay.
    Import(folder_ + "hostile.txt");
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK), "The CSV file chosen is not valid");
    program_.Settle();
    EXPECT_EQ(ListedRows(), 3);

    // No logging on top of rows read from a file.
    ASSERT_TRUE(Press(WhenUsable(GetDlgItem(view_, kRunButton))));
    EXPECT_EQ(program_.AnswerBox("Pellucor", IDOK), "You cannot add to results read in from a CSV file");

    // Export: the rows as they were read, behind the progress dialog.
    const std::string exported = folder_ + "again.txt";
    ASSERT_TRUE(Press(WhenUsable(GetDlgItem(view_, kExportButton))));
    HWND settings = program_.Dialog("Export");
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(Tick(GetDlgItem(settings, IDC_EXPORT_CSV)));
    ASSERT_TRUE(Press(GetDlgItem(settings, IDC_EXPORT_BROWSE)));
    program_.AnswerFileDialog("Select file for CSV logging", exported);
    ASSERT_TRUE(Press(GetDlgItem(settings, IDOK)));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(exported).find("12:00:02.500") != std::string::npos; }, 30000));
    EXPECT_TRUE(WaitUntil([&] { return program_.Window("#32770", "Export to CSV", 100) == nullptr; }, 30000));
    EXPECT_EQ(ReadFileBytes(exported), "#8193685\r\nTime,Watts PH1 KZB1,Watts PH2 KZB1\r\n" + rows);
    EXPECT_TRUE(program_.Close());
}

}  // namespace
