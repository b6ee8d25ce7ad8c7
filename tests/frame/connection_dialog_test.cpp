// The connection dialog's Connect with input that fails validation and its
// Save as Default: the instruments already connected stay connected, with
// their settings.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/settings.h"
#include "connect_fixture.h"
#include "link/connect_ids.h"
#include "link/connection.h"
#include "link/connection_dialog.h"
#include "link/connection_settings.h"

namespace {

using Texts = std::vector<std::string>;

class ConnectionDialogTest : public ConnectFixture {
protected:
    void SetUp() override
    {
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_INTERNET_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&classes);
    }
    void TearDown() override
    {
        if (dialog_) DestroyWindow(dialog_);
        HighestSlotIndex = 0;
        ConnectFixture::TearDown();
    }

    HWND OpenDialog()
    {
        dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CONNECTION), nullptr,
                                     ConnectionDlgProc, 0);
        EXPECT_NE(dialog_, nullptr);
        return dialog_;
    }
    void CloseDialog()
    {
        DestroyWindow(dialog_);
        dialog_ = nullptr;
    }

    // Instruments 1 and 2 connected on the LAN, their slots kept in before_.
    void ConnectTwo()
    {
        HighestSlotIndex = 1;
        for (int k : {0, 1}) {
            AddInstrument(k, SeriesKzb68);
            ScriptedBoxes boxes;
            ASSERT_TRUE(ConnectInstrument(nullptr, k, false, InstrumentSlots[k]));
            InstrumentSlots[k].connected = 1;
        }
        std::memcpy(before_, InstrumentSlots, sizeof before_);
    }

    HWND dialog_ = nullptr;
    InstrumentSlot before_[kSlotCount] = {};
};

// Instrument n's controls.
HWND Control(HWND dialog, int firstId, int n) { return GetDlgItem(dialog, firstId + 7 * n); }

void ChooseInterface(HWND dialog, int n, int position)
{
    HWND list = Control(dialog, IDC_CONNECT_INTERFACE_FIRST, n);
    SendMessageA(list, CB_SETCURSEL, position, 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CONNECT_INTERFACE_FIRST + 7 * n, CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(list));
}

TEST_F(ConnectionDialogTest, ConnectWithIncompleteInputLeavesTheConnectedInstrumentsAlone)
{
    ConnectTwo();
    if (HasFatalFailure()) return;

    struct Case {
        const char* what;
        void (*change)(HWND dialog);
        const char* message;
    };
    const Case cases[] = {
        {"LAN without an address",
         [](HWND dialog) { SendMessageA(Control(dialog, IDC_CONNECT_IP_FIRST, 0), IPM_CLEARADDRESS, 0, 0); },
         "Please enter an IP address"},
        {"Serial without a COM port", [](HWND dialog) { ChooseInterface(dialog, 1, InterfaceSerial - 1); },
         "Please select a COM Port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& sim : sims_) sim->ClearReceived();
        ASSERT_NE(OpenDialog(), nullptr);
        ScriptedBoxes boxes;
        c.change(dialog_);
        SendMessageA(dialog_, WM_COMMAND, IDC_CONNECT_CONNECT, 0);
        EXPECT_EQ(boxes.Texts("Test Connection"), Texts{c.message});
        SendMessageA(dialog_, WM_COMMAND, IDCANCEL, 0);
        CloseDialog();

        for (int k : {0, 1}) {
            SCOPED_TRACE(k + 1);
            const InstrumentSlot& slot = InstrumentSlots[k];
            EXPECT_EQ(slot.connected, 1);
            EXPECT_EQ(slot.interfaceType, static_cast<uint32_t>(InterfaceLan));
            EXPECT_EQ(std::string(slot.ipAddress), ips_[static_cast<size_t>(k)]);
            EXPECT_EQ(slot.seriesCode, static_cast<uint32_t>(SeriesKzb68));
            EXPECT_EQ(std::memcmp(&slot, &before_[k], sizeof slot), 0) << "nothing else of the slot changes";
            // No connect began ("*IDN?" comes first); the end of the earlier
            // connect may still be arriving.
            const Texts commands = sims_[static_cast<size_t>(k)]->Commands();
            EXPECT_EQ(std::count(commands.begin(), commands.end(), "*IDN?"), 0);
        }
        EXPECT_EQ(HighestSlotIndex, 1);
    }
}

// "Save as Default" keeps the dialog's choices for the next start, saved
// from copies as a test is made: a connected instrument keeps the address it
// was connected through, with the identity and configuration read from it,
// so that nothing read from one instrument is later written to another.
TEST_F(ConnectionDialogTest, SaveAsDefaultKeepsTheChoicesAndLeavesTheConnectedInstrumentsAlone)
{
    std::string data = MakeTempFolder("connect-defaults");
    data.pop_back();
    SetLocalAppDataOverride(data.c_str());
    LoadInitSettings();
    ConnectTwo();
    if (HasFatalFailure()) return;

    ASSERT_NE(OpenDialog(), nullptr);
    SendMessageA(Control(dialog_, IDC_CONNECT_IP_FIRST, 0), IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 1, 2, 3));
    SendMessageA(dialog_, WM_COMMAND, IDC_CONNECT_SAVE_DEFAULT, 0);
    CloseDialog();

    for (int k : {0, 1})
        EXPECT_EQ(std::memcmp(&InstrumentSlots[k], &before_[k], sizeof before_[k]), 0) << "instrument " << k + 1;
    char address[32];
    ReadSettingText("Connect", "KZB1IPAddr", "", address, sizeof address);
    EXPECT_STREQ(address, "10.1.2.3");
    ReadSettingText("Connect", "KZB2IPAddr", "", address, sizeof address);
    EXPECT_EQ(std::string(address), ips_[1]);
    EXPECT_EQ(ReadSettingInt("Connect", "KZB1Interface", 0), static_cast<int>(InterfaceLan));
    EXPECT_EQ(ReadSettingInt("Connect", "TotalPhases", -1), 1);
    SetLocalAppDataOverride(nullptr);
}

// A COM port name is taken only when it names COM1 to COM256; anything
// else (a name from a damaged settings file) gets the dialog's own message.
TEST(ConnectionValidation, OnlyCOMPortNamesPass)
{
    struct Row {
        const char* port;
        bool passes;
    } rows[] = {{"COM1", true},    {"COM256", true}, {"com9", true},  {"", false},     {"pipe\\a", false},
                {"C:", false},     {"COM0", false},  {"COM257", false}, {"COM03", false}, {"COM3:", false},
                {"NUL", false},    {"COM", false}};
    for (const Row& row : rows) {
        for (uint32_t type : {uint32_t{InterfaceUsb}, uint32_t{InterfaceSerial}}) {
            SCOPED_TRACE(std::string(row.port) + (type == InterfaceUsb ? " USB" : " Serial"));
            auto slot = std::make_unique<InstrumentSlot>();
            slot->interfaceType = type;
            slot->baudRate = 19200;
            CopyBounded(slot->comPort, row.port);
            ScriptedBoxes boxes;
            EXPECT_EQ(ValidateSlot(*slot, nullptr), row.passes);
            EXPECT_EQ(boxes.Texts("Test Connection"), row.passes ? Texts{} : Texts{"Please select a COM Port"});
        }
    }
}

}  // namespace
