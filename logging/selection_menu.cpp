// The store menu of the multilog selection dialog: "Load" and "Save" entries
// for the 13 records of multilog3.dat, rebuilt whenever a record is saved.
#include "base/strings.h"
#include "logging/multilog.h"

namespace {

constexpr char kPopupText[] = "STORE / RECORD SELECTION";

// Entries read the record names afresh; a name that cannot be read shows as empty.
HMENU BuildStoreSubmenu(bool save)
{
    HMENU submenu = CreatePopupMenu();
    for (int number = 0; number < kMultilogStoreRecordCount; ++number) {
        char name[kMultilogNameSize] = "";
        ReadMultilogRecordName(number, name);
        std::string text;
        if (!save && number < kFirstNamedStoreRecord) {
            text = name;
        } else {
            text = StringPrintf(save ? "Save (%s)" : "Load (%s)", name[0] ? name : "empty");
        }
        int base = save ? kSaveSelectionCommandBase : kLoadSelectionCommandBase;
        AppendMenuA(submenu, MF_STRING, base + number, text.c_str());
    }
    return submenu;
}

}  // namespace

void BuildSelectionMenu(HWND dialog)
{
    HMENU menu = GetMenu(dialog);
    if (!menu) {
        menu = CreateMenu();
        if (!SetMenu(dialog, menu)) {
            DestroyMenu(menu);
            return;
        }
    }
    // The popup of a previous call (or of the dialog's resource) goes with
    // its submenus: DestroyMenu destroys them too.
    if (HMENU old = GetSubMenu(menu, 0)) {
        RemoveMenu(menu, 0, MF_BYPOSITION);
        DestroyMenu(old);
    }
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(BuildStoreSubmenu(false)), "Load");
    AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(BuildStoreSubmenu(true)), "Save");
    InsertMenuA(menu, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(popup), kPopupText);
    DrawMenuBar(dialog);
}
