/*
 * Runs the dialog that sets how up to four instruments are reached, and the chooser for
 * instruments found on the LAN. Opening it shows the live slots by sending itself the commands
 * that a user's choices would send. Test and the saving of defaults work on copies of
 * InstrumentSlots; Connect checks copies first, then writes the fields to the live slots and
 * connects them in turn. The chosen count is kept directly in HighestSlotIndex, which enabling,
 * checking and connecting all read. A search passes its result list to the chooser and gets back a
 * position in it.
 */
#include "link/connection_dialog.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/seams.h"
#include "base/strings.h"
#include "base/wait_cursor.h"
#include "base/winutil.h"
#include "link/connect_ids.h"
#include "link/connection.h"
#include "link/connection_settings.h"
#include "link/lan_search.h"
#include "link/link.h"
#include "link/serial.h"

namespace {
const char kTestCaption[] = "Test Connection";
// The order is tied to the interface types: list position p stands for type p + 1, so LAN at
// position 1 is stored as 2.
const char* const kInterfaceNames[] = {"USB", "LAN", "Serial"};
// Slot rates are matched against these texts as plain decimal numbers; a rate that is not among
// them leaves the list without a selection.
const char* const kBaudRates[] = {"1200", "2400", "4800", "9600", "19200", "38400"};
constexpr int kUsbBaudRate = 19200;
constexpr int kLanListPosition = 1;

// Controls of instrument n: the first instrument's id plus 7 x n (labels,
// lists, address control) or plus n (buttons).
int ColumnId(int firstId, int n) { return firstId + 7 * n; }
// For the third instrument (n = 2) the interface list is 1338 + 14 = 1352, while its Test button
// is 1330 + 2 = 1332.
int ButtonId(int firstId, int n) { return firstId + n; }

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// The module whose resources hold the dialog's templates and icons.
HINSTANCE DialogInstance(HWND dialog) { return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWLP_HINSTANCE)); }

// Gives -1 (CB_ERR) when nothing is selected, which callers must tell apart from position 0.
int Selection(HWND dialog, int id) { return static_cast<int>(SendMessageA(Item(dialog, id), CB_GETCURSEL, 0, 0)); }

// The selected text of a drop-down list; empty when nothing is selected.
void SelectedText(HWND dialog, int id, char* buffer, size_t size)
{
    buffer[0] = '\0';
    HWND list = Item(dialog, id);
    int position = static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0));
    if (position < 0) return;
    int length = static_cast<int>(SendMessageA(list, CB_GETLBTEXTLEN, position, 0));
    if (length < 0) return;
    // CB_GETLBTEXT takes no buffer size, so the entry is first fetched into a buffer of its own
    // length plus the terminator and only then cut to the caller's size.
    std::vector<char> text(static_cast<size_t>(length) + 1);
    SendMessageA(list, CB_GETLBTEXT, position, reinterpret_cast<LPARAM>(text.data()));
    CopyBounded(buffer, size, text.data());
}

void SelectExact(HWND dialog, int id, const char* text)
{
    if (!text[0]) return;
    HWND list = Item(dialog, id);
    // The search covers the whole list and needs the full text, so "COM1" does not pick "COM10".
    // Without a match the selection stays as it was.
    LRESULT position = SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    if (position != CB_ERR) SendMessageA(list, CB_SETCURSEL, position, 0);
}

void AddStrings(HWND list, const char* const* texts, size_t count)
{
    for (size_t i = 0; i < count; ++i) SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i]));
}

// The address control's text, "" for an empty control ("0.0.0.0").
void ReadAddress(HWND control, char* buffer, size_t size)
{
    DWORD address = 0;
    SendMessageA(control, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    // Sixteen bytes hold the longest address, four three-digit numbers with three dots, and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", static_cast<unsigned>(FIRST_IPADDRESS(address)),
                  static_cast<unsigned>(SECOND_IPADDRESS(address)), static_cast<unsigned>(THIRD_IPADDRESS(address)),
                  static_cast<unsigned>(FOURTH_IPADDRESS(address)));
    CopyBounded(buffer, size, std::strcmp(text, "0.0.0.0") == 0 ? "" : text);
}

// Puts a dotted address into the control; anything that is not four numbers
// of 0 to 255 leaves it empty.
void WriteAddress(HWND control, const char* text)
{
    unsigned field[4];
    char rest;
    // The trailing %c catches leftovers: any character after the fourth number makes five
    // conversions instead of four, and the text is turned down. The range checks keep each number
    // within the one byte that MAKEIPADDRESS gives it.
    if (std::sscanf(text, "%u.%u.%u.%u%c", &field[0], &field[1], &field[2], &field[3], &rest) == 4 && field[0] < 256 &&
        field[1] < 256 && field[2] < 256 && field[3] < 256) {
        SendMessageA(control, IPM_SETADDRESS, 0, MAKEIPADDRESS(field[0], field[1], field[2], field[3]));
    } else {
        SendMessageA(control, IPM_CLEARADDRESS, 0, 0);
    }
}

void ShowItem(HWND dialog, int id, bool show) { ShowWindow(Item(dialog, id), show ? SW_SHOW : SW_HIDE); }
void EnableItem(HWND dialog, int id, bool enable) { EnableWindow(Item(dialog, id), enable ? TRUE : FALSE); }

bool BaudRateUsable(HWND dialog, int n)
{
    // The rate can be chosen for a serial interface only; a USB slot gets kUsbBaudRate when the
    // fields are read.
    return WithinCount(n, HighestSlotIndex) && Selection(dialog, ColumnId(IDC_CONNECT_INTERFACE_FIRST, n)) == InterfaceSerial - 1;
}

// Swaps the address controls and the COM port controls, which take turns for one instrument. With
// nothing selected the instrument counts as not LAN: the port controls show and the baud rate is
// disabled.
void OnInterfaceChosen(HWND dialog, int n)
{
    const bool lan = Selection(dialog, ColumnId(IDC_CONNECT_INTERFACE_FIRST, n)) == kLanListPosition;
    ShowItem(dialog, ColumnId(IDC_CONNECT_IP_FIRST, n), lan);
    ShowItem(dialog, ButtonId(IDC_CONNECT_SEARCH_FIRST, n), lan);
    ShowItem(dialog, ColumnId(IDC_CONNECT_COM_FIRST, n), !lan);
    ShowItem(dialog, ColumnId(IDC_CONNECT_BAUD_FIRST, n), !lan);
    ShowItem(dialog, ColumnId(IDC_CONNECT_BAUD_LABEL_FIRST, n), !lan);
    if (!lan) {
        const bool baud = BaudRateUsable(dialog, n);
        EnableItem(dialog, ColumnId(IDC_CONNECT_BAUD_FIRST, n), baud);
        EnableItem(dialog, ColumnId(IDC_CONNECT_BAUD_LABEL_FIRST, n), baud);
    }
    SetDlgItemTextA(dialog, ColumnId(IDC_CONNECT_PORT_LABEL_FIRST, n), lan ? "IP Address:" : "COM Port:");
}

void OnCountChosen(HWND dialog, int position)
{
    // The count buttons are kept exclusive by hand: all are cleared, then the chosen one is
    // checked. Position 0 stands for one instrument, 3 for four.
    for (int i = 0; i < kSlotCount; ++i) CheckDlgButton(dialog, IDC_CONNECT_COUNT_FIRST + i, BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_CONNECT_COUNT_FIRST + position, BST_CHECKED);
    // Set before the loop, because WithinCount and BaudRateUsable are asked with the new value
    // there.
    HighestSlotIndex = position;
    // Starts at 1 because the first instrument belongs to every count.
    for (int n = 1; n < kSlotCount; ++n) {
        const bool within = WithinCount(n, HighestSlotIndex);
        for (int id : {IDC_CONNECT_INTERFACE_FIRST, IDC_CONNECT_IP_FIRST, IDC_CONNECT_COM_FIRST,
                       IDC_CONNECT_INTERFACE_LABEL_FIRST, IDC_CONNECT_PORT_LABEL_FIRST, IDC_CONNECT_BAUD_LABEL_FIRST})
            EnableItem(dialog, ColumnId(id, n), within);
        EnableItem(dialog, ButtonId(IDC_CONNECT_TEST_FIRST, n), within);
        EnableItem(dialog, ButtonId(IDC_CONNECT_SEARCH_FIRST, n), within);
        // Being within the count is not enough for the rate list; it also needs the serial
        // interface, hence the separate test.
        EnableItem(dialog, ColumnId(IDC_CONNECT_BAUD_FIRST, n), BaudRateUsable(dialog, n));
    }
}

void OnInitDialog(HWND dialog)
{
    for (int n = 0; n < kSlotCount; ++n) {
        AddStrings(Item(dialog, ColumnId(IDC_CONNECT_INTERFACE_FIRST, n)), kInterfaceNames, 3);
        FillComPortList(Item(dialog, ColumnId(IDC_CONNECT_COM_FIRST, n)));
        AddStrings(Item(dialog, ColumnId(IDC_CONNECT_BAUD_FIRST, n)), kBaudRates, 6);
    }
    // A stored index outside 0 to 3 falls back to one instrument, since it selects a button id
    // below.
    const int count = HighestSlotIndex >= 0 && HighestSlotIndex < kSlotCount ? HighestSlotIndex : 0;
    // Sent, not posted, so OnCountChosen has finished before the slots are shown.
    SendMessageA(dialog, WM_COMMAND, IDC_CONNECT_COUNT_FIRST + count, 0);

    for (int n = 0; n < kSlotCount; ++n) {
        const InstrumentSlot& slot = InstrumentSlots[n];
        // A slot without an interface type leaves its list unselected.
        if (slot.interfaceType > 0 && slot.interfaceType <= 3) {
            const int listId = ColumnId(IDC_CONNECT_INTERFACE_FIRST, n);
            SendMessageA(Item(dialog, listId), CB_SETCURSEL, slot.interfaceType - 1, 0);
            // CB_SETCURSEL raises no notification, so the one that a user's choice would raise is
            // sent by hand; OnInterfaceChosen then shows the matching controls.
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(listId, CBN_SELENDOK),
                         reinterpret_cast<LPARAM>(Item(dialog, listId)));
        }
        char text[kComPortSize];
        CopyBounded(text, slot.comPort);
        // A port that is not present now stays unselected, and reading the fields back then keeps
        // the slot's own port.
        SelectExact(dialog, ColumnId(IDC_CONNECT_COM_FIRST, n), text);
        char baud[16];
        std::snprintf(baud, sizeof baud, "%u", static_cast<unsigned>(slot.baudRate));
        SelectExact(dialog, ColumnId(IDC_CONNECT_BAUD_FIRST, n), baud);
        char address[kIpAddressSize];
        CopyBounded(address, slot.ipAddress);
        WriteAddress(Item(dialog, ColumnId(IDC_CONNECT_IP_FIRST, n)), address);
    }

    HFONT font = CreateFontA(-10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Segoe UI");
    // The controls do not own a font set with WM_SETFONT, so its handle is kept with the dialog
    // until WM_DESTROY deletes it.
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(font));
    for (int n = 0; n < kSlotCount; ++n) {
        // With LR_SHARED the system owns the icon: every pass gets the same one, and it must not
        // be destroyed here.
        HICON icon = static_cast<HICON>(
            LoadImageA(DialogInstance(dialog), MAKEINTRESOURCEA(IDI_LAN_SEARCH), IMAGE_ICON, 16, 16, LR_SHARED));
        SendMessageA(Item(dialog, ButtonId(IDC_CONNECT_SEARCH_FIRST, n)), BM_SETIMAGE, IMAGE_ICON,
                     reinterpret_cast<LPARAM>(icon));
        HWND address = Item(dialog, ColumnId(IDC_CONNECT_IP_FIRST, n));
        SendMessageA(address, IPM_SETRANGE, 2, MAKEIPRANGE(0, 255));
        SendMessageA(address, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

// The live slots with the dialog's choices, as copies: the live slots stay
// as they are.
void ReadFieldsIntoCopies(HWND dialog, InstrumentSlot (&copies)[kSlotCount])
{
    // The whole slot is copied, link handles included, so a choice that the dialog leaves open
    // keeps the live value.
    std::memcpy(copies, InstrumentSlots, sizeof copies);
    ReadConnectionFieldsInto(dialog, copies);
}

void OnTest(HWND dialog, int n)
{
    // A test never touches the live slots: a connected instrument keeps its
    // series, identity and port whatever the test finds.
    InstrumentSlot copies[kSlotCount];
    ReadFieldsIntoCopies(dialog, copies);
    InstrumentSlot& slot = copies[n];
    // The copy still carries the live slot's socket and port handle. They are reset so that the
    // test starts without a link and opens its own.
    slot.connected = 0;
    slot.linkOpen = 0;
    slot.tcpSocket = static_cast<uint32_t>(-1);
    slot.serialPort = INVALID_HANDLE_VALUE;
    // ConnectInstrument tells the outcome in its own message box, so its result is not needed
    // here.
    if (ValidateSlot(slot, dialog)) ConnectInstrument(dialog, n, true, slot);
}

void OnSearch(HWND dialog, int n)
{
    // Always the full kLanSearchListSize entries, because the chooser receives only a pointer and
    // reads that many.
    std::vector<LanAddressEntry> list(kLanSearchListSize);
    WaitCursor wait;
    int found = DiscoverLanInstruments(list.data(), kLanSearchListSize);
    wait.Restore();
    if (found <= 0) {
        ShowMessageBox(dialog, "No Instruments found on this subnet", "LAN Find Instrument", MB_ICONINFORMATION);
        return;
    }
    // The call returns only when the chooser has closed, so the list outlives the pointer passed
    // to it.
    INT_PTR chosen = DialogBoxParamA(DialogInstance(dialog), MAKEINTRESOURCEA(IDD_CHOOSE_LAN_INSTRUMENT), dialog,
                                     ChooseLanInstrumentDlgProc, reinterpret_cast<LPARAM>(list.data()));
    // Cancel gives -1, as does a chooser that could not be created; both leave the address as it
    // was.
    if (chosen >= 0 && chosen < kLanSearchListSize) {
        char address[kIpAddressSize];
        CopyBounded(address, list[static_cast<size_t>(chosen)].address);
        // Only the control changes; a slot receives the address when the fields are next read.
        WriteAddress(Item(dialog, ColumnId(IDC_CONNECT_IP_FIRST, n)), address);
    }
}

void OnConnect(HWND dialog)
{
    // Validated on copies: a message and then Cancel leave the connected
    // instruments connected, with the settings they were connected with.
    InstrumentSlot copies[kSlotCount];
    ReadFieldsIntoCopies(dialog, copies);
    // Every slot in use is checked before any live slot is changed. The first one that fails has
    // shown its message, and the dialog stays open for a correction.
    for (int n = 0; n < kSlotCount; ++n)
        if (WithinCount(n, HighestSlotIndex) && copies[n].interfaceType != InterfaceNone &&
            !ValidateSlot(copies[n], dialog))
            return;

    // All four slots are reset, not just those within the count, so an instrument beyond a reduced
    // count ends up unconnected.
    for (InstrumentSlot& slot : InstrumentSlots) {
        slot.connected = 0;
        slot.seriesCode = SeriesUnknown;
        slot.currentOption = 0;
    }
    ReadConnectionFields(dialog);
    WaitCursor wait;
    for (int n = 0; n < kSlotCount; ++n) {
        InstrumentSlot& slot = InstrumentSlots[n];
        if (WithinCount(n, HighestSlotIndex))
            slot.connected = slot.interfaceType != InterfaceNone && ConnectInstrument(dialog, n, false, slot) ? 1 : 0;
    }
    // Two slots that reach the same instrument keep the lower-numbered one.
    for (int n = 1; n < kSlotCount; ++n)
        for (int m = 0; m < n; ++m)
            if (InstrumentSlots[n].connected && InstrumentSlots[m].connected &&
                std::strncmp(InstrumentSlots[n].identity, InstrumentSlots[m].identity, kIdentitySize) == 0)
                InstrumentSlots[n].connected = 0;
    // The result says that Connect was carried out, not that an instrument answered; that is in
    // each slot's connected flag.
    EndDialog(dialog, IDC_CONNECT_CONNECT);
}

INT_PTR OnCommand(HWND dialog, WPARAM wParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // The notification code is not looked at, so the command that OnInitDialog sends takes the
    // same path as a click. Id 1409 gives position 2, three instruments.
    if (id >= IDC_CONNECT_COUNT_FIRST && id < IDC_CONNECT_COUNT_FIRST + kSlotCount) {
        OnCountChosen(dialog, id - IDC_CONNECT_COUNT_FIRST);
        return TRUE;
    }
    if (id >= IDC_CONNECT_TEST_FIRST && id < IDC_CONNECT_TEST_FIRST + kSlotCount) {
        OnTest(dialog, id - IDC_CONNECT_TEST_FIRST);
        return TRUE;
    }
    if (id >= IDC_CONNECT_SEARCH_FIRST && id < IDC_CONNECT_SEARCH_FIRST + kSlotCount) {
        OnSearch(dialog, id - IDC_CONNECT_SEARCH_FIRST);
        return TRUE;
    }
    for (int n = 0; n < kSlotCount; ++n) {
        if (id == ColumnId(IDC_CONNECT_INTERFACE_FIRST, n) && code == CBN_SELENDOK) {
            OnInterfaceChosen(dialog, n);
            return TRUE;
        }
        // Filled anew at each opening of the list, so a port that has appeared since the dialog
        // opened is offered too.
        if (id == ColumnId(IDC_CONNECT_COM_FIRST, n) && code == CBN_DROPDOWN) {
            FillComPortList(Item(dialog, id));
            return TRUE;
        }
    }
    switch (id) {
    case IDC_CONNECT_SAVE_DEFAULT: {
        // Saved from copies, as a test is made: a connected instrument keeps
        // the port or address it is connected through, with the identity
        // and configuration read from it.
        InstrumentSlot copies[kSlotCount];
        ReadFieldsIntoCopies(dialog, copies);
        SaveConnectionSettings(copies);
        return TRUE;
    }
    case IDC_CONNECT_CONNECT:
        OnConnect(dialog);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}
}  // namespace

bool ComPortErrorMeansPresent(DWORD error)
{
    // These errors come from a port that exists but cannot be opened now, such as one that another
    // program holds; it still belongs in the list.
    return error == ERROR_ACCESS_DENIED || error == ERROR_GEN_FAILURE || error == ERROR_SHARING_VIOLATION;
}

void FillComPortList(HWND list)
{
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (int n = 1; n <= 254; ++n) {
        char path[32];
        std::snprintf(path, sizeof path, "\\\\.\\COM%d", n);
        HANDLE port = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        // After a failed open, GetLastError has to be asked before any other system call can
        // replace the code.
        bool present = port != INVALID_HANDLE_VALUE;
        if (present)
            CloseHandle(port);
        else
            present = ComPortErrorMeansPresent(GetLastError());
        if (!present) continue;
        char name[16];
        std::snprintf(name, sizeof name, "COM%d", n);
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
}

// Lists without a selection leave the slot's value alone, whereas the address is always written,
// so an empty address control clears it.
void ReadConnectionFieldsInto(HWND dialog, InstrumentSlot (&slots)[kSlotCount])
{
    CheckDlgButton(dialog, IDC_CONNECT_COUNT_FIRST + HighestSlotIndex, BST_CHECKED);
    for (int n = 0; n < kSlotCount; ++n) {
        InstrumentSlot& slot = slots[n];
        int type = Selection(dialog, ColumnId(IDC_CONNECT_INTERFACE_FIRST, n));
        // Turns the list position into the interface type, the reverse of the step in
        // OnInitDialog; -1 means no choice.
        if (type >= 0) slot.interfaceType = static_cast<uint32_t>(type + 1);
        char text[128];
        SelectedText(dialog, ColumnId(IDC_CONNECT_COM_FIRST, n), text, sizeof text);
        if (text[0]) CopyBounded(slot.comPort, text);
        SelectedText(dialog, ColumnId(IDC_CONNECT_BAUD_FIRST, n), text, sizeof text);
        if (text[0]) slot.baudRate = static_cast<uint32_t>(std::atoi(text));
        // Comes after the rate list has been read, so that the fixed USB rate replaces whatever
        // was selected there.
        if (slot.interfaceType == InterfaceUsb) slot.baudRate = kUsbBaudRate;
        ReadAddress(Item(dialog, ColumnId(IDC_CONNECT_IP_FIRST, n)), text, sizeof text);
        CopyBounded(slot.ipAddress, text);
    }
}

void ReadConnectionFields(HWND dialog) { ReadConnectionFieldsInto(dialog, InstrumentSlots); }

// Reports only the first thing missing, the port before the rate. A slot without an interface
// passes; ConnectInstrument turns it down itself.
bool ValidateSlot(const InstrumentSlot& slot, HWND window)
{
    const char* missing = nullptr;
    if (slot.interfaceType == InterfaceLan) {
        if (!slot.ipAddress[0]) missing = "Please enter an IP address";
    } else if (slot.interfaceType == InterfaceUsb || slot.interfaceType == InterfaceSerial) {
        if (!IsComPortName(slot.comPort))
            missing = "Please select a COM Port";
        else if (slot.baudRate == 0)
            missing = "Please choose a baudrate";
    }
    if (!missing) return true;
    ShowMessageBox(window, missing, kTestCaption, MB_ICONINFORMATION);
    return false;
}

bool ValidateSlotSettings(int index, HWND window) { return ValidateSlot(InstrumentSlots[index], window); }

INT_PTR CALLBACK ConnectionDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        return OnCommand(dialog, wParam);
    // Deletes the font that OnInitDialog stored; the value is null if none was created.
    case WM_DESTROY: {
        HFONT font = reinterpret_cast<HFONT>(GetWindowLongPtrA(dialog, DWLP_USER));
        if (font) DeleteObject(font);
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// Expects the array of kLanSearchListSize entries from OnSearch as its start parameter and ends
// with the chosen entry's position in that array, or -1 on Cancel.
INT_PTR CALLBACK ChooseLanInstrumentDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND list = GetDlgItem(dialog, IDC_CHOOSE_LIST);
    switch (message) {
    case WM_INITDIALOG: {
        auto* entries = reinterpret_cast<LanAddressEntry*>(lParam);
        RECT client;
        GetClientRect(list, &client);
        const int width = client.right - client.left;
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<char*>("IP Address");
        column.cx = width * 30 / 100;
        SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
        column.pszText = const_cast<char*>("Instrument");
        // The second column takes what the first leaves, so rounding loses no pixel: a width of
        // 333 gives 99 and 234.
        column.cx = width - width * 30 / 100;
        SendMessageA(list, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
        SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);

        WaitCursor wait;
        int rows = 0;
        for (const LanInstrumentRow& row : IdentifyLanInstruments(entries, kLanSearchListSize)) {
            std::string text = row.address + "\t" + row.description;
            // The position stored with the row is the entry's index in OnSearch's list, not the
            // row number; OK reads it back as the dialog's result.
            if (AppendListViewRow(list, text.c_str(), row.position, false) >= 0) ++rows;
        }
        // A single instrument is selected at once, so that OK alone accepts it.
        if (rows == 1) {
            ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
        }
        return TRUE;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->idFrom != IDC_CHOOSE_LIST) return FALSE;
        if (header->code == LVN_ITEMCHANGED) EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
        // Posted, not sent, so the list finishes its own notification before the dialog ends.
        if (header->code == NM_DBLCLK) PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(dialog, GetListViewItemData(list, -1));
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
