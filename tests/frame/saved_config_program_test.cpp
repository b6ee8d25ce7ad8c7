// The real program, started as its own process: Load, Save, Export, Import
// and Delete run through the menu's commands and the real dialogs, chosen and
// pressed as an operator does. The "Saved Config" menu is greyed until an
// instrument is connected, so a simulated one is, through the connection
// dialog. (Another process cannot read the program's menu texts under Wine;
// the menu's items are checked in process, SavedConfigMenu.)
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/strings.h"
#include "config/instrument_config.h"
#include "config/saved_config_ids.h"
#include "config/saved_configs.h"
#include "kzbsim/kzbsim.h"
#include "link/slots.h"
#include "logging/multilog_ids.h"
#include "support/press.h"
#include "support/program.h"
#include "resources/resource_ids.h"
#include "support/test_env.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The file's text after its first line (a slot's streams without its name).
std::string AfterFirstLine(const std::string& text) { return text.substr(text.find("\r\n") + 2); }

class SavedConfigProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders_ = std::make_unique<ProgramFolders>(MakeTempFolder("saved-config-program"));
        folder_ = folders_->DataFolder();
        CreateFolderPath(folder_.c_str());
        CopyBounded(ConfigSlotBasePath, (folder_ + "config3").c_str());
        // A KZB68 with the low-current shunt.
        sim_.LoadCompleteConfiguration();
        sim_.SetVersionReply("V1.23,2");
        ASSERT_TRUE(sim_.ListenTcp(TestIpAddress(TestGroup::Frame, 60)));
    }
    void TearDown() override
    {
        program_.Stop();
        sim_.Stop();
    }

    std::unique_ptr<ProgramFolders> folders_;
    std::string folder_;
    kzbsim::Instrument sim_{SeriesKzb68};
    RunningProgram program_;
};

TEST_F(SavedConfigProgramTest, LoadSaveExportImportDeleteThroughCommandsAndDialogs)
{
    // Two slots saved before the start: a KZB68 configuration for the
    // standard shunt in slot 0 and one in slot 2.
    kzb_cfg_68xx bench;
    bench.SetValueFromText(12, "two words");
    bench.SetValueFromText(48, "");
    int32_t mode = 3;
    bench.SetValueFromInt(1, &mode);
    SavedConfig saved;
    saved.model = SeriesKzb68;
    saved.shunt = 0;
    saved.configuration = &bench;
    CopyBounded(saved.name, "Bench A");
    ASSERT_TRUE(WriteConfigSlot(saved, 0));
    CopyBounded(saved.name, "Bench C");
    ASSERT_TRUE(WriteConfigSlot(saved, 2));

    ASSERT_TRUE(program_.Start(*folders_));
    ASSERT_TRUE(ConnectThroughDialog(program_, {{true, TestIpAddress(TestGroup::Frame, 60)}}));

    // Load slot 0 into instrument 1 (its shunt is another), which asks
    // first; then save the loaded object into slot 5 under a new name.
    ASSERT_TRUE(program_.Choose(IDM_LOAD_CONFIG_FIRST));
    EXPECT_EQ(program_.AnswerBox("Target Mismatch", IDOK),
              "The selected configuration file is for a KZB68 Standard Current, and you are importing to a KZB68 "
              "Low Current.\n\nLoading a config from the wrong instrument may cause some settings to be "
              "wrong\nContinue anyway?");
    program_.Settle();
    ASSERT_TRUE(program_.Choose(IDM_SAVE_CONFIG_FIRST + 5));
    HWND prompt = program_.Dialog("Save");
    ASSERT_NE(prompt, nullptr);
    ASSERT_TRUE(Type(GetDlgItem(prompt, IDC_NAME_EDIT), "Copied"));
    ASSERT_TRUE(Press(GetDlgItem(prompt, IDOK)));
    ASSERT_TRUE(WaitUntil([prompt] { return !IsWindow(prompt); }, 30000));
    program_.Settle();
    EXPECT_EQ(ConfigSlotName(5), "Copied");
    // The loaded values went out again unchanged; only the codes are the
    // instrument's (series 5, low-current shunt).
    const std::string slot0 = AfterFirstLine(ReadFile(ConfigSlotPath(0)));
    const std::string slot5 = AfterFirstLine(ReadFile(ConfigSlotPath(5)));
    EXPECT_EQ(slot5.substr(0, 9), "1\r\n5\r\n2\r\n");
    EXPECT_EQ(slot5.substr(9), slot0.substr(9));

    // Export slot 2 through the Export Config dialog and the save dialog.
    ASSERT_TRUE(program_.Choose(IDM_EXPORT_CONFIG));
    HWND exportDialog = program_.Dialog("Export Config");
    ASSERT_NE(exportDialog, nullptr);
    HWND list = GetDlgItem(exportDialog, IDC_EXPORT_CONFIG_LIST);
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
    ASSERT_TRUE(PickFromList(list, "Bench C"));
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(exportDialog, IDC_EXPORT_CONFIG_EXPORT)));
    ASSERT_TRUE(Press(GetDlgItem(exportDialog, IDC_EXPORT_CONFIG_EXPORT)));
    const std::string exported = folder_ + "exported bench.cfg";
    program_.AnswerFileDialog("Config Export Filename", exported);
    ASSERT_TRUE(WaitUntil([exportDialog] { return !IsWindow(exportDialog); }, 30000));
    EXPECT_EQ(ReadFile(exported), AfterFirstLine(ReadFile(ConfigSlotPath(2))));

    // Delete slot 0, which asks by name; the menu shows it free.
    ASSERT_TRUE(program_.Choose(IDM_DELETE_CONFIG_FIRST));
    EXPECT_EQ(program_.AnswerBox("Delete Config?", IDYES), "Are you sure you want to delete the config: Bench A ?");
    program_.Settle();
    EXPECT_FALSE(FileExists(ConfigSlotPath(0).c_str()));

    // Import the exported file: it lands in the first free slot, slot 0,
    // under its file name.
    ASSERT_TRUE(program_.Choose(IDM_IMPORT_CONFIG));
    program_.AnswerFileDialog("Open", exported);
    program_.Settle();
    EXPECT_EQ(ConfigSlotName(0), "exported bench");
    EXPECT_EQ(AfterFirstLine(ReadFile(ConfigSlotPath(0))), ReadFile(exported));

    // With every slot in use, the import asks which one to overwrite.
    CopyBounded(saved.name, "Filler");
    for (int n = 0; n < kConfigSlotCount; ++n)
        if (ConfigSlotName(n).empty()) ASSERT_TRUE(WriteConfigSlot(saved, n));
    ASSERT_TRUE(program_.Choose(IDM_IMPORT_CONFIG));
    program_.AnswerFileDialog("Open", exported);
    HWND importDialog = program_.Dialog("Import Config");
    ASSERT_NE(importDialog, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(importDialog, IDC_IMPORT_CONFIG_TEXT)),
              "Either select a slot to overwrite and press Save, or press Cancel to skip saving");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(importDialog, IDC_IMPORT_CONFIG_SAVE)));
    list = GetDlgItem(importDialog, IDC_IMPORT_CONFIG_LIST);
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), kConfigSlotCount);
    ASSERT_TRUE(PickFromList(list, "Bench C"));
    ASSERT_TRUE(Press(GetDlgItem(importDialog, IDC_IMPORT_CONFIG_SAVE)));
    ASSERT_TRUE(WaitUntil([importDialog] { return !IsWindow(importDialog); }, 30000));
    program_.Settle();
    EXPECT_EQ(ConfigSlotName(2), "exported bench");
    EXPECT_TRUE(program_.Close());
}

}  // namespace
