// The program on a machine without Office: "Export to Word" says so.
#include <gtest/gtest.h>

#include "frame/program_driver.h"
#include "office_fixture.h"
#include "resources/resource_ids.h"
#include "support/test_env.h"

namespace {

TEST(OfficeProgramTest, ExportToWordWithoutWordShowsTheNoServerMessage)
{
    OfficeStandIn absent(false);
    std::string appData = MakeTempFolder("officeprogram");
    appData.pop_back();
    ScopedLocalAppData folder(appData);
    RunningProgram program;
    ASSERT_TRUE(program.Start());
    // The command waits in its message box: posted, not sent.
    PostMessageA(program.main, WM_COMMAND, IDM_EXPORT_WORD, 0);
    EXPECT_EQ(program.AnswerBox("Word Export Error", IDOK), "Word server not found on this PC");
    EXPECT_TRUE(program.Close());
}

}  // namespace
