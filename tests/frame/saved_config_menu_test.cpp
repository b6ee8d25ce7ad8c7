// The "Saved Config" menu built on a window with the program's main menu:
// the ten slots by name in Load, Save and Delete, the three commands after
// them, greyed or enabled, and rebuilt with the slots' names of the moment.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/seams.h"
#include "base/settings.h"
#include "base/strings.h"
#include "config/instrument_config.h"
#include "config/legacy_upgrade.h"
#include "config/saved_configs.h"
#include "frame/saved_config_commands.h"
#include "resources/resource_ids.h"
#include "support/test_env.h"

namespace {

std::string ItemText(HMENU menu, int position)
{
    char text[256] = {};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

class SavedConfigMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLocalAppDataOverride(MakeTempFolder("saved-config-menu").c_str());
        ResolveDataFolder();
        CreateFolderPath((std::string(DataFolder) + "\\").c_str());
        window_ = CreateWindowExA(0, "STATIC", "menu", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                                  LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAIN_MENU)),
                                  GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        SetConfigUpgradeDialogHook({});
        DestroyWindow(window_);
        SetLocalAppDataOverride(nullptr);
    }

    HMENU Configure() const { return GetSubMenu(GetMenu(window_), 0); }
    HMENU Saved() const { return GetSubMenu(Configure(), 1); }

    HWND window_ = nullptr;
};

TEST_F(SavedConfigMenu, ListsTheTenSlotsByNameAndFollowsChanges)
{
    BuildSavedConfigMenu(window_, true, false, false);
    ASSERT_EQ(std::string(ConfigSlotBasePath), std::string(DataFolder) + "\\config3");
    kzb_cfg_68xx config;
    SavedConfig saved;
    saved.configuration = &config;
    CopyBounded(saved.name, "Rig 3");
    ASSERT_TRUE(WriteConfigSlot(saved, 3));
    EXPECT_EQ(ItemText(GetSubMenu(Saved(), 0), 3), "Load (empty)");  // not rebuilt yet

    BuildSavedConfigMenu(window_, true, false, false);
    EXPECT_EQ(ItemText(Configure(), 1), "Saved Config");
    EXPECT_TRUE(GetMenuState(Configure(), 1, MF_BYPOSITION) & MF_GRAYED);
    ASSERT_EQ(GetMenuItemCount(Saved()), 6);
    const char* const verbs[] = {"Load", "Save", "Delete"};
    const int firstIds[] = {IDM_LOAD_CONFIG_FIRST, IDM_SAVE_CONFIG_FIRST, IDM_DELETE_CONFIG_FIRST};
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(ItemText(Saved(), m), verbs[m]);
        HMENU slots = GetSubMenu(Saved(), m);
        ASSERT_EQ(GetMenuItemCount(slots), kConfigSlotCount);
        for (int n = 0; n < kConfigSlotCount; ++n) {
            EXPECT_EQ(GetMenuItemID(slots, n), static_cast<UINT>(firstIds[m] + n));
            EXPECT_EQ(ItemText(slots, n), std::string(verbs[m]) + (n == 3 ? " (Rig 3)" : " (empty)"));
        }
    }
    EXPECT_EQ(GetMenuItemID(Saved(), 3), static_cast<UINT>(IDM_EXPORT_CONFIG));
    EXPECT_EQ(ItemText(Saved(), 3), "Export...");
    EXPECT_EQ(GetMenuItemID(Saved(), 4), static_cast<UINT>(IDM_EXPORT_CONFIG_TEXT));
    EXPECT_EQ(ItemText(Saved(), 4), "Export as .txt...");
    EXPECT_EQ(GetMenuItemID(Saved(), 5), static_cast<UINT>(IDM_IMPORT_CONFIG));
    EXPECT_EQ(ItemText(Saved(), 5), "Import...");
    // The rest of the Configure menu stays where it was.
    EXPECT_EQ(GetMenuItemID(Configure(), 2), static_cast<UINT>(IDM_OPEN_CSV));

    // Without rebuild only the enabled state changes.
    BuildSavedConfigMenu(window_, false, true, true);
    EXPECT_FALSE(GetMenuState(Configure(), 1, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_EQ(GetMenuItemCount(Configure()), 6);

    // While a run reads the configuration objects, Load and Import, which
    // rewrite them, are greyed; the rest of the menu is not.
    BuildSavedConfigMenu(window_, false, true, false);
    auto greyed = [this](int position) { return (GetMenuState(Saved(), position, MF_BYPOSITION) & MF_GRAYED) != 0; };
    EXPECT_EQ((std::vector<bool>{greyed(0), greyed(1), greyed(2), greyed(3), greyed(4), greyed(5)}),
              (std::vector<bool>{true, false, false, false, false, true}));
    BuildSavedConfigMenu(window_, true, true, false);  // rebuilt with the slots' names
    EXPECT_TRUE(greyed(0));
    EXPECT_TRUE(greyed(5));
}

// A slot file with a name and a damaged stream is shown as damaged, not as
// a free slot.
TEST_F(SavedConfigMenu, ADamagedSlotShowsAsDamaged)
{
    BuildSavedConfigMenu(window_, true, false, false);
    std::ofstream(ConfigSlotPath(4), std::ios::binary) << "Rig 4\r\n1\r\n5\r\n";
    BuildSavedConfigMenu(window_, true, false, false);
    EXPECT_EQ(ItemText(GetSubMenu(Saved(), 0), 4), "Load (Rig 4 - damaged)");
    EXPECT_EQ(ItemText(GetSubMenu(Saved(), 2), 4), "Delete (Rig 4 - damaged)");
    EXPECT_EQ(ItemText(GetSubMenu(Saved(), 0), 5), "Load (empty)");
}

// The legacy upgrade runs its dialogs while the thread's messages go on, and
// among them the menu refresh (command 110) builds this menu again: that
// must not start a second upgrade inside the first, neither from the
// upgrade dialog nor from the question before a slot is replaced.
TEST_F(SavedConfigMenu, TheLegacyUpgradeRunsOnceWhileItsDialogsRefreshTheMenu)
{
    auto writeStore = [](const std::vector<std::string>& names) {
        std::string bytes(3092 * names.size(), '\0');
        for (size_t k = 0; k < names.size(); ++k) bytes.replace(3092 * k, names[k].size(), names[k]);
        std::ofstream(std::string(DataFolder) + "\\config2.dat", std::ios::binary) << bytes;
    };
    int depth = 0;
    int refreshes = 0;
    auto refresh = [&] {
        // Bounded, so that a migration that does start again ends.
        if (depth > 3) return;
        ++depth;
        ++refreshes;
        BuildSavedConfigMenu(window_, false, true, true);
        --depth;
    };
    std::vector<std::string> asked;
    SetConfigUpgradeDialogHook([&](HWND, ConfigUpgradeRequest& request) {
        asked.push_back(request.name);
        refresh();
        request.modelCode = 5;
        request.shuntCode = 0;
        return 1;
    });
    int questions = 0;
    SetMessageBoxHook([&](HWND, const char*, const char*, UINT) {
        ++questions;
        refresh();
        return IDYES;
    });

    writeStore({"Old A", "Old B"});
    BuildSavedConfigMenu(window_, false, true, true);
    EXPECT_EQ(asked, (std::vector<std::string>{"Old A", "Old B"}));
    EXPECT_EQ(ConfigSlotName(0), "Old A");
    EXPECT_EQ(ConfigSlotName(1), "Old B");
    EXPECT_EQ(ConfigSlotName(2), "");
    EXPECT_EQ(questions, 0);

    // Every slot in use: the question before slot 0 is replaced.
    kzb_cfg_68xx config;
    for (int n = 2; n < kConfigSlotCount; ++n) {
        SavedConfig saved;
        saved.configuration = &config;
        CopyBounded(saved.name, ("Mine " + std::to_string(n)).c_str());
        ASSERT_TRUE(WriteConfigSlot(saved, n));
    }
    asked.clear();
    writeStore({"Old C"});
    BuildSavedConfigMenu(window_, false, true, true);
    EXPECT_EQ(asked, std::vector<std::string>{"Old C"});
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(ConfigSlotName(0), "Old C");
    EXPECT_GT(refreshes, 0);
    EXPECT_FALSE(FileExists((std::string(DataFolder) + "\\config2.dat").c_str()));
}

}  // namespace
