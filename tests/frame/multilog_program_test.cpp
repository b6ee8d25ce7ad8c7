// The real program, started as its own process: the measure view's MULTILOG
// button opens the multilog selection dialog over the live selections, and
// OK keeps the choice in the program's multilog store. MULTILOG needs
// instrument 1 connected: a simulated one is, through the connection dialog.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/control_ids.h"
#include "kzbsim/kzbsim.h"
#include "link/slots.h"
#include "logging/multilog.h"
#include "logging/multilog_ids.h"
#include "support/press.h"
#include "support/program.h"
#include "support/program_bench.h"
#include "support/test_env.h"

namespace {

class MultilogProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders_ = std::make_unique<ProgramFolders>(MakeTempFolder("multilog-program"));
        storePath_ = folders_->DataFolder() + "multilog3.dat";
        sim_.LoadCompleteConfiguration();
        ASSERT_TRUE(sim_.ListenTcp(TestIpAddress(TestGroup::Frame, 60)));
        ASSERT_TRUE(program_.Start(*folders_));
        ASSERT_TRUE(ConnectThroughDialog(program_, {{true, TestIpAddress(TestGroup::Frame, 60)}}));
        measure_ = FindWindowExA(program_.main, nullptr, "QvTandrelMeasureWClass", nullptr);
        ASSERT_NE(measure_, nullptr);
        button_ = GetDlgItem(measure_, kMultilogButton);
        ASSERT_NE(button_, nullptr);
    }
    void TearDown() override
    {
        program_.Stop();
        sim_.Stop();
    }

    std::unique_ptr<MultilogRecord> StoreRecord(int number) const { return ReadStoredRecord(storePath_, number); }

    std::unique_ptr<ProgramFolders> folders_;
    kzbsim::Instrument sim_{SeriesKzb68};
    RunningProgram program_;
    HWND measure_ = nullptr;
    HWND button_ = nullptr;
    std::string storePath_;
};

TEST_F(MultilogProgramTest, MultilogButtonChoosesTheLiveSelection)
{
    ASSERT_TRUE(Press(button_));
    HWND dialog = program_.Dialog("KZB1 Multi Log Selection");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_ML_CAPTION)), "KZB1");
    // The panels drew their labels from the first column's boxes.
    EXPECT_EQ(TextOf(GetDlgItem(dialog, FindCatalogueId(2, PhasePh1))), "Watts");
    for (auto [code, phase] : {std::pair{50, PhasePh2}, {2, PhasePh1}})
        ASSERT_TRUE(Tick(GetDlgItem(dialog, FindCatalogueId(code, phase))));
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDOK)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 30000));
    program_.Settle();

    auto stored = StoreRecord(0);
    EXPECT_EQ(stored->itemCount, 2);
    EXPECT_EQ(stored->items[0].code, 50);
    EXPECT_EQ(stored->items[0].phase, PhasePh2);
    EXPECT_EQ(stored->items[1].code, 2);
    EXPECT_EQ(stored->items[1].phase, PhasePh1);
    EXPECT_EQ(stored->resend, 1);
    EXPECT_STREQ(stored->name, "Current KZB&1");

    // The commands that no control bears open it the same way, on the live
    // selection just confirmed. Posted: as no control bears them, no person
    // can send one.
    PostMessageA(measure_, WM_COMMAND, 14028, 0);
    dialog = program_.Dialog("KZB1 Multi Log Selection");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog, FindCatalogueId(50, PhasePh2)), BM_GETCHECK, 0, 0), BST_CHECKED);
    ASSERT_TRUE(Press(GetDlgItem(dialog, IDCANCEL)));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 30000));
    EXPECT_TRUE(program_.Close());
}

}  // namespace
