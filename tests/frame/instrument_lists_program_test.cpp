// Each instrument is polled with the list its selection asks for, through
// the real program pressed as an operator presses it: a selection switched
// between instruments in the selection dialog after an analogue output was
// added, and another unit connected into a slot whose list was sent before.
// Instrument 1 is on the COM port, instrument 2 on the LAN; the rows of both
// are read back from the results file.
#include <winsock2.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "base/control_ids.h"
#include "kzbsim/kzbsim.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/multilog_ids.h"
#include "logging/vlo_ids.h"
#include "person_steps.h"
#include "support/press.h"
#include "support/program_bench.h"
#include "support/test_env.h"
#include "views/measure_view.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kWatts = 2, kVa = 3, kRmsVoltage = 50;

class InstrumentListsProgramTest : public ProgramBench {
protected:
    void SetUp() override
    {
        if (ProgramComPort(TestGroup::Frame).empty()) GTEST_SKIP() << "no COM port pair";
        SetUpBench("instrument-lists", {{SeriesKzb68, false, 0}, {SeriesKzb68, true, 71}}, "51000");
        if (HasFatalFailure()) return;
        StartProgram();
        if (HasFatalFailure()) return;
        Connect(2);
    }

    // A timed run every second until the results file holds `rows` rows,
    // then STOP.
    void RunUntilRows(size_t rows)
    {
        ASSERT_TRUE(TickControl(kSoftwareRadio));
        ASSERT_TRUE(TypeInto(kIntervalField, "1"));
        ReadyInstruments();
        ASSERT_TRUE(PressRunButton("STOP")) << program_.OpenWindows();
        const bool logged = WaitUntil([&] { return ReadResultRows(results_).size() >= rows; }, 60000);
        const std::string told = program_.AnswerBox("Pellucor", IDOK, 100);
        ASSERT_TRUE(PressRunButton("START", 30000));
        ASSERT_TRUE(logged) << "the run logged " << ReadResultRows(results_).size() << " rows; told: \"" << told
                            << "\"";
    }

    // The first `values` cells of instrument k in every row of the results
    // file are readings it sent in this run, in order from its first.
    void ExpectRowsHoldReadings(size_t k, size_t values) const
    {
        SCOPED_TRACE("instrument " + std::to_string(k + 1));
        const std::vector<ResultRow> rows = ReadResultRows(results_);
        const std::vector<std::vector<double>> sent = RunReadings(k);
        ASSERT_FALSE(rows.empty());
        ASSERT_LE(rows.size(), sent.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(sent[r].size(), values) << "reading " << r;
            for (size_t i = 0; i < values; ++i) ASSERT_EQ(rows[r].values[k][i], sent[r][i]) << "row " << r;
        }
    }

    // Another unit in instrument k's place: of the series, with a serial of
    // its own and an empty list, on the same interface at the address given.
    void PutAnotherUnitInPlaceOf(size_t k, int series, int address)
    {
        sims_[k]->Stop();
        auto sim = std::make_unique<kzbsim::Instrument>(series);
        sim->SetIdentity(kzbsim::IdentityFor(series, "52000" + std::to_string(k + 1)));
        sim->LoadCompleteConfiguration();
        sim->SetInt(13, 3);  // "Fast"
        bench_[k] = {series, bench_[k].lan, address};
        ASSERT_TRUE(PlaceInstrument(*sim, bench_[k].lan, address));
        sims_[k] = std::move(sim);
    }

    // The "multil" lines an instrument received.
    static Lines ReceivedListLines(const kzbsim::Instrument& sim)
    {
        Lines lines;
        for (const std::string& command : sim.Commands())
            if (command.rfind("multil,", 0) == 0) lines.push_back(command);
        return lines;
    }
};

// On KZB1 a value and an analogue output it drives, shown as a value; ">"
// to KZB2, a value there, OK: START logs rows for both instruments, and the
// output's column holds what drives it.
TEST_F(InstrumentListsProgramTest, AnOutputAddedBeforeASwitchLeavesBothInstrumentsLogging)
{
    ASSERT_TRUE(PressControl(kMultilogButton));
    HWND dialog = WaitForSelectionDialog(program_);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(TextOf(GetDlgItem(dialog, IDC_ML_CAPTION)), "KZB1");
    ASSERT_TRUE(Tick(GetDlgItem(dialog, FindCatalogueId(kWatts, PhasePh1))));

    // The value just ticked is the selected row: it can drive an output.
    ASSERT_TRUE(Press(::WhenUsable(GetDlgItem(dialog, IDC_ML_ADD_VLO_OUTPUT))));
    HWND unit = program_.Dialog("VLO Unit Selection");
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(PickIndex(GetDlgItem(unit, IDC_VLO_UNIT_LIST), 3));
    ASSERT_TRUE(Press(GetDlgItem(unit, IDOK)));
    HWND output = program_.Dialog("VLO Output");
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(Tick(GetDlgItem(output, IDC_VLO_DISPLAY)));
    ASSERT_TRUE(Press(GetDlgItem(output, IDOK)));
    HWND list = GetDlgItem(dialog, IDC_ML_SELECTED_LIST);
    ASSERT_TRUE(WaitUntil([&] { return ListLines(list) == 2; }, 30000)) << "the output is not listed as a value";

    ASSERT_TRUE(Press(::WhenUsable(GetDlgItem(dialog, IDC_ML_NEXT))));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(GetDlgItem(dialog, IDC_ML_CAPTION)) == "KZB2"; }, 30000));
    ASSERT_TRUE(Tick(GetDlgItem(dialog, FindCatalogueId(kVa, PhasePh2))));
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDOK)));
    ASSERT_TRUE(WaitUntil([dialog] { return !IsWindow(dialog); }, 30000));

    RunUntilRows(3);
    ExpectRowsHoldReadings(0, 1);
    ExpectRowsHoldReadings(1, 1);
    for (const ResultRow& row : ReadResultRows(results_))
        EXPECT_EQ(row.values[0][1], row.values[0][0]) << "the output follows the watts, at scale 1 and offset 0";
    ASSERT_EQ(sims_[0]->OutputMaps().size(), 1u);
    EXPECT_EQ(sims_[0]->OutputMaps()[0].position, 1);
    EXPECT_TRUE(CloseDecliningTheSave({kSaveResultsQuestion}, kLongestUnansweredMs));
}

// The lists went to the instruments with a run. Then another unit is
// connected in each slot, a KZB65 on the COM port and another KZB68 at
// another address on the LAN, each holding no list: START gives each its
// list, and both log.
TEST_F(InstrumentListsProgramTest, ADifferentInstrumentInASlotGetsItsList)
{
    ASSERT_TRUE(PressControl(kMultilogButton));
    ASSERT_TRUE(ChooseInSelectionDialog(program_, {{{kWatts, PhasePh1}, {kRmsVoltage, PhasePh1}}, {{kVa, PhasePh2}}}));
    RunUntilRows(2);
    ExpectRowsHoldReadings(0, 2);
    ExpectRowsHoldReadings(1, 1);
    ASSERT_TRUE(ClearLog());

    PutAnotherUnitInPlaceOf(0, SeriesKzb65, 0);
    PutAnotherUnitInPlaceOf(1, SeriesKzb68, 72);
    if (HasFatalFailure()) return;
    Connect(2);
    if (HasFatalFailure()) return;

    RunUntilRows(2);
    EXPECT_EQ(ReceivedListLines(*sims_[0]), (Lines{"multil,0", "multil,1,1,2", "multil,2,1,50"}));
    EXPECT_EQ(ReceivedListLines(*sims_[1]), (Lines{"multil,0", "multil,1,2,3"}));
    ExpectRowsHoldReadings(0, 2);
    ExpectRowsHoldReadings(1, 1);
    EXPECT_TRUE(CloseDecliningTheSave({kSaveResultsQuestion}, kLongestUnansweredMs));
}

}  // namespace
