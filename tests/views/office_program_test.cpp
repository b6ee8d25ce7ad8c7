// The program's picture commands: on a machine without Office "Export to
// Word" says so; "Copy to Clipboard" leaves a bitmap of the visible view.
#include <gtest/gtest.h>

#include "support/press.h"
#include "support/program.h"
#include "office_fixture.h"
#include "resources/resource_ids.h"
#include "support/test_env.h"

namespace {

TEST(OfficeProgramTest, PictureCommandsOnAMachineWithoutOffice)
{
    OfficeStandIn absent(false);
    const ProgramFolders folders(MakeTempFolder("officeprogram"));
    RunningProgram program;
    ASSERT_TRUE(program.Start(folders));
    // The command waits in its message box: chosen without waiting.
    ASSERT_TRUE(program.Choose(IDM_EXPORT_WORD));
    EXPECT_EQ(program.AnswerBox("Word Export Error", IDOK), "Word server not found on this PC");

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    ASSERT_TRUE(program.ChooseToEnd(IDM_COPY_CLIPBOARD));
    ASSERT_TRUE(WaitUntil([] { return IsClipboardFormatAvailable(CF_BITMAP) != FALSE; }, 20000));
    ASSERT_TRUE(OpenClipboard(nullptr));
    BITMAP picture{};
    EXPECT_TRUE(GetObjectA(GetClipboardData(CF_BITMAP), sizeof(picture), &picture));
    CloseClipboard();
    EXPECT_GT(picture.bmWidth, 0);
    EXPECT_GT(picture.bmHeight, 0);
    EXPECT_TRUE(program.Close());
}

}  // namespace
