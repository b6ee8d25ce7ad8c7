// The "Configuration Upgrade" dialog, and the upgrade of one record through it.
#include <cstdio>

#include "config/instrument_config.h"
#include "config/legacy_upgrade.h"
#include "config/legacy_upgrade_ids.h"

namespace {

// The static lives inside the function, so it is built on first use, before a caller can test it.
// Returning a reference lets SetConfigUpgradeDialogHook change the same object that
// UpgradeLegacyConfig calls.
ConfigUpgradeDialogHook& DialogHook()
{
    static ConfigUpgradeDialogHook hook;
    return hook;
}

void LabelShunt(HWND dialog, int id, const char* amps, const char* current)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s Arms Shunt (%s Current)", amps, current);
    SetDlgItemTextA(dialog, id, text);
}

// The shunts that the chosen series was made with: the KZB61 and KZB8 have
// no low-current shunt.
void ShowShuntsFor(HWND dialog, bool kzb61)
{
    HWND low = GetDlgItem(dialog, IDC_UPGRADE_SHUNT_LOW);
    if (kzb61) {
        // A hidden choice would still count: move it to the standard shunt.
        if (IsDlgButtonChecked(dialog, IDC_UPGRADE_SHUNT_LOW) == BST_CHECKED)
            CheckRadioButton(dialog, IDC_UPGRADE_SHUNT_LOW, IDC_UPGRADE_SHUNT_HIGH, IDC_UPGRADE_SHUNT_STANDARD);
        ShowWindow(low, SW_HIDE);
        // The same two buttons stand for other currents here: standard is 20 Arms instead of 30,
        // high is 30 instead of 50. IDOK reads the button and not its label, so a 30 Arms shunt
        // gives shunt code 4 for a KZB61 but 0 for the other series.
        LabelShunt(dialog, IDC_UPGRADE_SHUNT_STANDARD, "20", "Standard");
        LabelShunt(dialog, IDC_UPGRADE_SHUNT_HIGH, "30", "High");
    } else {
        // Needed when the operator goes back from KZB61. The selection is left alone, so a choice
        // moved from low to standard stays on standard.
        ShowWindow(low, SW_SHOW);
        LabelShunt(dialog, IDC_UPGRADE_SHUNT_LOW, "10", "Low");
        LabelShunt(dialog, IDC_UPGRADE_SHUNT_STANDARD, "30", "Standard");
        LabelShunt(dialog, IDC_UPGRADE_SHUNT_HIGH, "50", "High");
    }
}

bool Checked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

}  // namespace

INT_PTR CALLBACK ConfigUpgradeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        auto* request = reinterpret_cast<ConfigUpgradeRequest*>(lParam);
        // Kept for the IDOK case, because WM_COMMAND does not carry the request pointer.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        SetDlgItemTextA(dialog, IDC_UPGRADE_NAME, request && request->name ? request->name : "");
        // Clears the whole id range before checking one button, so the series ids must stay
        // consecutive. Checking by code sends no BN_CLICKED, so the template's shunt labels stand
        // until a series is clicked.
        CheckRadioButton(dialog, IDC_UPGRADE_KZB68, IDC_UPGRADE_KZB61, IDC_UPGRADE_KZB68);
        CheckRadioButton(dialog, IDC_UPGRADE_SHUNT_LOW, IDC_UPGRADE_SHUNT_HIGH, IDC_UPGRADE_SHUNT_STANDARD);
        SetDlgItemTextA(dialog, IDCANCEL, !request || request->cancelLabel ? "Cancel" : "Delete");
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_UPGRADE_KZB68:
        case IDC_UPGRADE_KZB65:
        case IDC_UPGRADE_KZB62:
        case IDC_UPGRADE_KZB61:
            if (HIWORD(wParam) == BN_CLICKED) ShowShuntsFor(dialog, LOWORD(wParam) == IDC_UPGRADE_KZB61);
            return TRUE;
        case IDOK: {
            auto* request = reinterpret_cast<ConfigUpgradeRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
            if (request) {
                request->shuntCode = Checked(dialog, IDC_UPGRADE_SHUNT_LOW)    ? 2
                                     : Checked(dialog, IDC_UPGRADE_SHUNT_HIGH) ? 4
                                                                               : 0;
                // KZB68 is the fallback, as the standard shunt is above. The codes are not
                // consecutive: 1, 2, 4 and 5.
                request->modelCode = Checked(dialog, IDC_UPGRADE_KZB61)   ? 1
                                     : Checked(dialog, IDC_UPGRADE_KZB62) ? 2
                                     : Checked(dialog, IDC_UPGRADE_KZB65) ? 4
                                                                          : 5;
            }
            // This value becomes the result of DialogBoxParamA, so the choices must be in the
            // request by now.
            EndDialog(dialog, 1);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, 2);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

void SetConfigUpgradeDialogHook(ConfigUpgradeDialogHook hook)
{
    DialogHook() = std::move(hook);
}

// Fills in result only when it returns Upgraded; on the other two answers the caller's result is
// untouched.
UpgradeAnswer UpgradeLegacyConfig(HWND owner, const char* name, const LegacyConfigRecord& record, bool cancelLabel,
                                  UpgradedConfig& result)
{
    ConfigUpgradeRequest request;
    request.name = name ? name : "";
    request.cancelLabel = cancelLabel;
    // The real dialog is modal, so the request on this stack frame outlives it. A hook takes its
    // place and must follow the same protocol: fill in the request and return 1 to upgrade, or 2
    // to cancel.
    INT_PTR answer = DialogHook() ? DialogHook()(owner, request)
                                  : DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CONFIG_UPGRADE),
                                                    owner, ConfigUpgradeDlgProc, reinterpret_cast<LPARAM>(&request));
    // A dialog that could not be made gives no answer (0 or -1): no choice
    // of the operator's.
    if (answer <= 0) return UpgradeAnswer::NoDialog;
    // An answer of 1 without a model, as a hook could give, counts as cancelled, so -1 never
    // reaches LegacyUpgradeObject.
    if (answer != 1 || request.modelCode == -1) return UpgradeAnswer::Cancelled;
    instrument_config* config = LegacyUpgradeObject(request.modelCode);
    CopyLegacyRecord(*config, request.modelCode, record);
    result.modelCode = request.modelCode;
    result.shuntCode = request.shuntCode;
    result.configuration = config;
    return UpgradeAnswer::Upgraded;
}
