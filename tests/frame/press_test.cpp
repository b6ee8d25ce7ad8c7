// The pressing helper of the whole-program tests refuses what a person
// could not do, and does what a person does otherwise.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "support/press.h"
#include "support/test_env.h"

namespace {

// A top-level window with buttons, a check box, an edit field and a menu
// bar whose "File" popup is greyed; it counts the clicks it is told of.
class PressFixture : public ::testing::Test {
protected:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_COMMAND && LOWORD(wParam) == kComboId)
            comboNotes.push_back(HIWORD(wParam));
        else if (message == WM_COMMAND && LOWORD(wParam) >= 500)
            ++clicks[7];  // a menu command
        else if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
            ++clicks[LOWORD(wParam) % 8];
        return DefWindowProcA(window, message, wParam, lParam);
    }

    void SetUp() override
    {
        for (int& c : clicks) c = 0;
        comboNotes.clear();
        WNDCLASSA cls{};
        cls.lpfnWndProc = Proc;
        cls.hInstance = GetModuleHandleA(nullptr);
        cls.lpszClassName = "PressTestWindow";
        RegisterClassA(&cls);
        HMENU bar = CreateMenu();
        HMENU file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, 501, "Open");
        HMENU edit = CreatePopupMenu();
        AppendMenuA(edit, MF_STRING, 502, "Copy");
        AppendMenuA(edit, MF_STRING | MF_GRAYED, 503, "Paste");
        AppendMenuA(bar, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(file), "File");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "Edit");
        window_ = CreateWindowExA(0, "PressTestWindow", "press", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                                  nullptr, bar, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        auto child = [&](const char* cls, const char* text, DWORD style, int id, HWND parent) {
            return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10 + 30 * (id % 8), 120, 24,
                                   parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        };
        enabled_ = child("Button", "Go", BS_PUSHBUTTON, 1, window_);
        disabled_ = child("Button", "Stuck", BS_PUSHBUTTON | WS_DISABLED, 2, window_);
        box_ = child("Button", "Box", BS_AUTOCHECKBOX, 3, window_);
        edit_ = child("Edit", "", ES_AUTOHSCROLL, 4, window_);
        group_ = child("Static", "", 0, 5, window_);
        inHidden_ = child("Button", "Inner", BS_PUSHBUTTON, 6, group_);
        ShowWindow(group_, SW_HIDE);
        combo_ = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 200, 10, 120, 120,
                                 window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboId)), nullptr, nullptr);
        for (const char* entry : {"LAN", "USB"}) SendMessageA(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    }

    void TearDown() override
    {
        if (window_) DestroyWindow(window_);
    }

    static constexpr int kComboId = 40;
    static int clicks[8];
    static std::vector<int> comboNotes;  // the combo box's notifications, in order
    HWND combo_ = nullptr;
    HWND window_ = nullptr, enabled_ = nullptr, disabled_ = nullptr, box_ = nullptr, edit_ = nullptr,
         group_ = nullptr, inHidden_ = nullptr;
};
int PressFixture::clicks[8];
std::vector<int> PressFixture::comboNotes;

TEST_F(PressFixture, OnlyVisibleEnabledControlsArePressed)
{
    EXPECT_TRUE(Press(enabled_));
    const ::testing::AssertionResult stuck = Press(disabled_);
    EXPECT_FALSE(stuck);
    EXPECT_NE(std::string(stuck.message()).find("\"Stuck\""), std::string::npos) << stuck.message();
    EXPECT_NE(std::string(stuck.message()).find("disabled"), std::string::npos) << stuck.message();
    EXPECT_FALSE(Press(inHidden_));
    EXPECT_FALSE(Press(nullptr));
    PumpMessages();
    EXPECT_EQ(clicks[1], 1);
    EXPECT_EQ(clicks[2], 0);
    EXPECT_EQ(clicks[6], 0);

    // A window beneath a modal dialog is disabled, and so is all it holds;
    // nor can a person close it.
    EnableWindow(window_, FALSE);
    EXPECT_FALSE(Press(enabled_));
    EXPECT_FALSE(Type(edit_, "typed"));
    EXPECT_FALSE(PressClose(window_));
    PumpMessages();
    EXPECT_TRUE(IsWindow(window_));
    EnableWindow(window_, TRUE);
    EXPECT_TRUE(PressClose(window_));
    PumpMessages();
    EXPECT_FALSE(IsWindow(window_));
    window_ = nullptr;
}

TEST_F(PressFixture, TicksAndTypesAsAPersonDoes)
{
    EXPECT_TRUE(Tick(box_, true));
    EXPECT_EQ(SendMessageA(box_, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(Tick(box_, true));  // already ticked: not clicked again
    EXPECT_TRUE(Tick(box_, false));
    EXPECT_EQ(clicks[3], 2);

    EXPECT_TRUE(Type(edit_, "0.05"));
    char text[16] = {};
    GetWindowTextA(edit_, text, sizeof text);
    EXPECT_STREQ(text, "0.05");
    // Keys beyond the field's limit do not reach it.
    SendMessageA(edit_, EM_LIMITTEXT, 4, 0);
    EXPECT_TRUE(Type(edit_, "123456"));
    GetWindowTextA(edit_, text, sizeof text);
    EXPECT_STREQ(text, "1234");
    SendMessageA(edit_, EM_SETREADONLY, TRUE, 0);
    EXPECT_FALSE(Type(edit_, "1"));
}

TEST_F(PressFixture, MenuCommandsAreChosenOnlyWhenNeitherItNorItsMenuIsGreyed)
{
    EXPECT_EQ(MenuCommandState(window_, 502) & MF_GRAYED, 0);
    EXPECT_NE(MenuCommandState(window_, 501) & MF_GRAYED, 0);  // its popup is greyed
    EXPECT_EQ(MenuCommandState(window_, 599), -1);
    EXPECT_TRUE(ChooseMenu(window_, 502));
    EXPECT_FALSE(ChooseMenu(window_, 501));
    EXPECT_FALSE(ChooseMenu(window_, 503));
    EXPECT_FALSE(ChooseMenu(window_, 599));
    PumpMessages();
    EXPECT_EQ(clicks[7], 1);
}

TEST_F(PressFixture, PicksTellTheOwnerAsAClickOnTheListDoes)
{
    EXPECT_TRUE(Pick(combo_, "USB"));
    EXPECT_EQ(SendMessageA(combo_, CB_GETCURSEL, 0, 0), 1);
    // The owner hears of the change before the choice is confirmed, as
    // when a person clicks the entry in the dropped list.
    EXPECT_EQ(comboNotes, (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK}));
    EXPECT_FALSE(Pick(combo_, "RS-232"));
    EnableWindow(combo_, FALSE);
    EXPECT_FALSE(Pick(combo_, "LAN"));
}

}  // namespace
