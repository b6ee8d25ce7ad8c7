// The harmonics of two instruments in the running program, pressed as a
// person presses: each downloads with its own harmonic count and
// computation, and as the operator switches between them the table and the
// Excel workbook (the stand-in automation server) show the instrument on
// show, in the layout its pass was downloaded under.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "kzbsim/kzbsim.h"
#include "link/slots.h"
#include "office_fixture.h"
#include "resources/resource_ids.h"
#include "support/press.h"
#include "support/program.h"
#include "support/test_env.h"

namespace {

// What one instrument is set to, and what its table must look like.
struct Instrument {
    int harmonics;
    int computation;      // setting 99 of a KZB68
    int columns;          // of the table and the workbook
    int firstRatioColumn; // after "PH1 V": 3
    const char* ratioHeading;
    const char* recordedRatioHeading;  // as the stand-in records the text
    int distortionColumn; // -1 without one
};
constexpr Instrument kDifferenceThd{100, 0, 23, 3, "PH1 V %", "PH1 V %", 4};
constexpr Instrument kPhaseAngles{50, 6, 16, 3, "PH1 V \xB0", "PH1 V \\u00b0", -1};

class HarmonicsExportProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders_ = std::make_unique<ProgramFolders>(MakeTempFolder("harmonics-export-program"));
        const Instrument* kinds[2] = {&kDifferenceThd, &kPhaseAngles};
        std::vector<DialogInstrument> dialog;
        for (int k = 0; k < 2; ++k) {
            auto sim = std::make_unique<kzbsim::Instrument>(SeriesKzb68);
            sim->LoadCompleteConfiguration();
            sim->SetIdentity(kzbsim::IdentityFor(SeriesKzb68, "7100" + std::to_string(k + 1)));  // two instruments
            sim->SetInt(1, 5);  // Harmonic Analyzer
            sim->SetInt(101, kinds[k]->harmonics);
            sim->SetInt(99, kinds[k]->computation);
            const std::string ip = TestIpAddress(TestGroup::Views, 31 + k);
            ASSERT_TRUE(sim->ListenTcp(ip));
            dialog.push_back({true, ip});
            sims_.push_back(std::move(sim));
        }
        ASSERT_TRUE(program_.Start(*folders_));
        ASSERT_TRUE(ConnectThroughDialog(program_, dialog));
        ASSERT_TRUE(program_.ChooseToEnd(IDM_HARMONICS));
        view_ = FindWindowExA(program_.main, nullptr, "QvTandrelHarmonicsWClass", nullptr);
        ASSERT_NE(view_, nullptr);
        chart_ = FindWindowExA(view_, nullptr, "QvTandrelHarmonicResultsWClass", nullptr);
        ASSERT_NE(chart_, nullptr);
    }

    void TearDown() override
    {
        program_.Stop();
        for (auto& sim : sims_) sim->Stop();
    }

    // Selects instrument k (from 0) with its button; done once the view's
    // title names it.
    void Select(int k)
    {
        ASSERT_TRUE(PressAndWait(WhenUsable(program_.Control(kInstrument1Button + k))));
        const std::string title = "KZB" + std::to_string(k + 1) + " Harmonics";
        ASSERT_TRUE(WaitUntil([&] { return TextOf(GetDlgItem(chart_, kChartTitle)) == title; }, 20000));
    }

    // START on the instrument on show, until instrument k has answered two
    // passes (so the view has taken one), then STOP.
    void Download(int k)
    {
        HWND button = GetDlgItem(view_, kHarmonicsRunButton);
        const int before = sims_[k]->HarmonicsPasses();
        ASSERT_TRUE(PressAndWait(WhenUsable(button)));
        ASSERT_TRUE(WaitUntil([&] { return TextOf(button) == "STOP"; }, 20000)) << program_.OpenWindows();
        ASSERT_TRUE(WaitUntil([&] { return sims_[k]->HarmonicsPasses() >= before + 2; }, 60000))
            << program_.OpenWindows();
        ASSERT_TRUE(PressAndWait(WhenUsable(button)));
        ASSERT_TRUE(WaitUntil([&] { return TextOf(button) == "START"; }, 60000)) << program_.OpenWindows();
    }

    // The table shows the instrument's pass: a row per harmonic, its
    // columns and their headings.
    void ExpectTable(const Instrument& kind)
    {
        HWND list = GetDlgItem(view_, kHarmonicsList);
        ASSERT_TRUE(IsWindowVisible(list));
        EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), kind.harmonics);
        HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
        EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), kind.columns);
        const DWORD process = program_.ProcessId();
        EXPECT_EQ(RemoteColumnHeading(process, list, kind.firstRatioColumn), kind.ratioHeading);
        if (kind.distortionColumn >= 0) {
            EXPECT_EQ(RemoteColumnHeading(process, list, kind.distortionColumn), "THD 1 V %");
            EXPECT_EQ(RemoteCellText(process, list, 1, kind.distortionColumn), " - ");
        }
        EXPECT_EQ(RemoteColumnHeading(process, list, kind.columns - 1),
                  kind.distortionColumn >= 0 ? "THD NEU A %" : "NEU A \xB0");
        EXPECT_EQ(RemoteCellText(process, list, kind.harmonics - 1, 0), std::to_string(kind.harmonics));
        // The ratio of harmonic 1 is 100 %, shown as a percentage or an angle.
        EXPECT_EQ(RemoteCellText(process, list, 0, kind.firstRatioColumn),
                  kind.distortionColumn >= 0 ? "100.0%" : "100.000\xB0");
    }

    // EXPORT, pressed as a person presses it, sends the same table to Excel:
    // the assignment of its cells.
    void ExpectWorkbook(const Instrument& kind)
    {
        OfficeStandIn standIn;
        ASSERT_TRUE(PressAndWait(WhenUsable(GetDlgItem(view_, kHarmonicsExportButton))));
        const std::vector<std::string> calls = OfficeStandIn::Calls(standIn.WaitForRecord());
        std::string table;
        for (const std::string& call : calls)
            if (call.find("| Value | PUT | ARRAY(") != std::string::npos) table = call;
        ASSERT_FALSE(table.empty()) << "no table went to Excel";
        const std::string size = "ARRAY(VARIANT " + std::to_string(kind.harmonics + 1) + "x" +
                                 std::to_string(kind.columns) + " from 1,1)";
        EXPECT_NE(table.find(size), std::string::npos) << table.substr(0, 200);
        const std::string ratio = std::string("BSTR:\"PH1 V\",BSTR:\"") + kind.recordedRatioHeading + "\"";
        EXPECT_NE(table.find(ratio), std::string::npos) << table.substr(0, 400);
        EXPECT_EQ(table.find("THD 1 V %") != std::string::npos, kind.distortionColumn >= 0) << table.substr(0, 400);
        // The last harmonic's row, and no row past it.
        EXPECT_NE(table.find("[R8:" + std::to_string(kind.harmonics) + ","), std::string::npos);
        EXPECT_EQ(table.find("[R8:" + std::to_string(kind.harmonics + 1) + ","), std::string::npos);
    }

    std::unique_ptr<ProgramFolders> folders_;
    std::vector<std::unique_ptr<kzbsim::Instrument>> sims_;
    RunningProgram program_;
    HWND view_ = nullptr;
    HWND chart_ = nullptr;
};

// Instrument 1 measures 100 harmonics with "Difference THD", instrument 2
// 50 with "Series Harmonic Phase". Each downloads in turn; then the table
// and the workbook follow the instrument selected, back and forth.
TEST_F(HarmonicsExportProgramTest, TheTableAndTheWorkbookFollowTheInstrumentOnShow)
{
    Download(0);
    Select(1);
    Download(1);
    ASSERT_TRUE(PressAndWait(WhenUsable(GetDlgItem(view_, kHarmonicsTableButton))));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(GetDlgItem(view_, kHarmonicsList)) != FALSE; }, 20000));
    ExpectTable(kPhaseAngles);

    Select(0);
    ExpectTable(kDifferenceThd);
    ExpectWorkbook(kDifferenceThd);

    Select(1);
    ExpectTable(kPhaseAngles);
    ExpectWorkbook(kPhaseAngles);

    Select(0);
    ExpectTable(kDifferenceThd);
    EXPECT_TRUE(program_.Close());
}

}  // namespace
