// The "Saved Config" menu built on a window with the program's main menu:
// the ten slots by name in Load, Save and Delete, the three commands after
// them, greyed or enabled, and rebuilt with the slots' names of the moment.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/settings.h"
#include "base/strings.h"
#include "config/instrument_config.h"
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
        DestroyWindow(window_);
        SetLocalAppDataOverride(nullptr);
    }

    HMENU Configure() const { return GetSubMenu(GetMenu(window_), 0); }
    HMENU Saved() const { return GetSubMenu(Configure(), 1); }

    HWND window_ = nullptr;
};

TEST_F(SavedConfigMenu, ListsTheTenSlotsByNameAndFollowsChanges)
{
    BuildSavedConfigMenu(window_, true, false);
    ASSERT_EQ(std::string(ConfigSlotBasePath), std::string(DataFolder) + "\\config3");
    kzb_cfg_68xx config;
    SavedConfig saved;
    saved.configuration = &config;
    CopyBounded(saved.name, "Rig 3");
    ASSERT_TRUE(WriteConfigSlot(saved, 3));
    EXPECT_EQ(ItemText(GetSubMenu(Saved(), 0), 3), "Load (empty)");  // not rebuilt yet

    BuildSavedConfigMenu(window_, true, false);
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
    BuildSavedConfigMenu(window_, false, true);
    EXPECT_FALSE(GetMenuState(Configure(), 1, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_EQ(GetMenuItemCount(Configure()), 6);
}

}  // namespace
