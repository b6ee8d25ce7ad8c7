// The settings dialog, run modally and driven from a second thread the way
// an operator would: ticks, list choices, OK or Cancel.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "frame/settings.h"
#include "frame/settings_ids.h"
#include "link/comms_log.h"
#include "link/slots.h"
#include "support/test_env.h"

namespace {
// Runs the settings dialog through its real dialog procedure and checks what its controls show,
// what reaches the settings file and whether comms logging runs afterwards. A test first sets the
// process-wide settings, then hands Run a script. Run blocks the test thread in the modal loop
// while a second thread sends messages to the controls. Assertions on the result, the recorded
// message boxes and the file follow once both threads are done. Settings and logging outlive a
// test, so the fixture resets them and keeps the file in a temporary folder.
class SettingsDialog : public ::testing::Test {
protected:
    std::string base;

    void SetUp() override
    {
        base = MakeTempFolder("settingsdlg");
        base.pop_back();
        SetLocalAppDataOverride(base.c_str());
        // Loading comes after the override, so IniFilePath points into the temporary folder, and
        // before the flags are cleared, since loading sets them too.
        LoadSettings();
        RememberCsvFileName = CsvEuropeanFormat = LogDateColumn = InstrumentTimeStamps = false;
        TimeBasedHarmonicsCsv = CommsLogSetting = false;
        // ToggleCommsLog only flips the state, so it must be guarded by a query; an unguarded call
        // would turn logging on.
        if (IsCommsLogEnabled()) ToggleCommsLog();
    }
    void TearDown() override
    {
        if (IsCommsLogEnabled()) ToggleCommsLog();
        SetLocalAppDataOverride(nullptr);
    }

    // Opens the dialog modally on this thread; script acts on it from another
    // thread and must end it. Returns the dialog's result.
    static INT_PTR Run(const std::function<void(HWND)>& script)
    {
        // DialogBoxParamA does not return until the dialog ends, so whatever ends it has to run on
        // another thread.
        std::thread driver([&] {
            // The dialog is shown once its initialisation is done.
            HWND dialog = nullptr;
            // Waits at most 1000 times 20 ms, about 20 seconds, so that the join below still
            // finishes if the dialog could not be created.
            for (int i = 0; i < 1000 && !dialog; ++i) {
                dialog = FindOwnWindow("#32770", "Pellucor Settings");
                if (dialog && !IsWindowVisible(dialog)) dialog = nullptr;
                if (!dialog) Sleep(20);
            }
            if (!dialog) return;
            script(dialog);
            // Wakes the dialog's message loop so that it sees the dialog has ended.
            PostMessageA(dialog, WM_NULL, 0, 0);
        });
        INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETTINGS), nullptr,
                                         SettingsDlgProc, 0);
        // Scripts write into the caller's locals by reference; joining first guarantees those
        // writes are finished before the test reads them.
        driver.join();
        return result;
    }

    // BM_SETCHECK changes the tick without sending a click notification, so the dialog's own
    // reaction to a click does not run; tests that need it send BM_CLICK instead.
    static void Check(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, BM_SETCHECK, BST_CHECKED, 0); }
    // The high word of 0 reads as BN_CLICKED. SendMessageA returns only when the dialog procedure
    // has dealt with the press, including any message box it raised.
    static void Press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, id, 0); }

    std::string Read(const char* key) const
    {
        char text[512];
        GetPrivateProfileStringA("Init", key, "<none>", text, sizeof text, IniFilePath);
        return text;
    }
};

TEST_F(SettingsDialog, OkSavesEveryChoiceIntoTheSettingsFile)
{
    MessageBoxRecorder boxes;
    INT_PTR result = Run([](HWND dialog) {
        Check(dialog, IDC_SETTINGS_KZB_TIME);
        Check(dialog, IDC_SETTINGS_LOG_DATE);
        Check(dialog, IDC_SETTINGS_REMEMBER_CSV);
        // Index 1 is the second list entry, European here and Time Based in the next list, and it
        // is stored as "1" just like a tick.
        SendDlgItemMessageA(dialog, IDC_SETTINGS_CSV_FORMAT, CB_SETCURSEL, 1, 0);
        SendDlgItemMessageA(dialog, IDC_SETTINGS_HARMONICS_CSV_FORMAT, CB_SETCURSEL, 1, 0);
        SetDlgItemTextA(dialog, IDC_SETTINGS_LOG_LOCATION, "D:\\logs");
        Press(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(boxes.shown.empty());
    for (const char* key : {"SaveCSVFileName", "CSVFormat", "HCSVFormat", "LogDate", "KZBTime"}) {
        EXPECT_EQ(Read(key), "1") << key;
    }
    // The folder is stored although logging stays off, so the two keys are independent of each
    // other.
    EXPECT_EQ(Read("DebugLogEnabled"), "0");
    EXPECT_EQ(Read("DebugLogLocation"), "D:\\logs");
    EXPECT_TRUE(RememberCsvFileName && CsvEuropeanFormat && TimeBasedHarmonicsCsv && LogDateColumn &&
                InstrumentTimeStamps);
    EXPECT_FALSE(IsCommsLogEnabled());
}

TEST_F(SettingsDialog, OpensWithTheCurrentSettings)
{
    // The values are set in memory only and never written, so the dialog must take them from
    // there; the flags left false by SetUp give the contrast.
    RememberCsvFileName = true;
    CsvEuropeanFormat = true;
    CommsLogSetting = true;
    CopyBounded(CommsLogFolder, "E:\\trace");
    struct Seen {
        bool remember, kzbTime, logComms, locationEnabled;
        LRESULT csvFormat, harmonicsFormat;
        char location[260];
        std::string texts;
    } seen{};
    INT_PTR result = Run([&](HWND dialog) {
        char text[64];
        for (int id : {IDC_SETTINGS_KZB_TIME, IDC_SETTINGS_LOG_DATE, IDC_SETTINGS_REMEMBER_CSV, IDC_SETTINGS_LOG_COMMS,
                       IDC_SETTINGS_LOG_LOCATION_LABEL}) {
            GetDlgItemTextA(dialog, id, text, sizeof text);
            seen.texts += std::string(text) + "|";
        }
        for (int id : {IDC_SETTINGS_CSV_FORMAT, IDC_SETTINGS_HARMONICS_CSV_FORMAT})
            for (int item = 0; item < SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0); ++item) {
                // CB_GETLBTEXT is not told the buffer's size, so text must be longer than any list
                // entry; the longest expected here needs 11 bytes.
                SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, item, reinterpret_cast<LPARAM>(text));
                seen.texts += std::string(text) + "|";
            }
        seen.remember = IsDlgButtonChecked(dialog, IDC_SETTINGS_REMEMBER_CSV) == BST_CHECKED;
        seen.kzbTime = IsDlgButtonChecked(dialog, IDC_SETTINGS_KZB_TIME) == BST_CHECKED;
        seen.logComms = IsDlgButtonChecked(dialog, IDC_SETTINGS_LOG_COMMS) == BST_CHECKED;
        seen.locationEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_SETTINGS_LOG_LOCATION));
        seen.csvFormat = SendDlgItemMessageA(dialog, IDC_SETTINGS_CSV_FORMAT, CB_GETCURSEL, 0, 0);
        seen.harmonicsFormat = SendDlgItemMessageA(dialog, IDC_SETTINGS_HARMONICS_CSV_FORMAT, CB_GETCURSEL, 0, 0);
        GetDlgItemTextA(dialog, IDC_SETTINGS_LOG_LOCATION, seen.location, sizeof seen.location);
        Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(seen.remember);
    EXPECT_FALSE(seen.kzbTime);
    EXPECT_TRUE(seen.logComms);
    EXPECT_TRUE(seen.locationEnabled);
    EXPECT_EQ(seen.csvFormat, 1);
    EXPECT_EQ(seen.harmonicsFormat, 0);
    EXPECT_STREQ(seen.location, "E:\\trace");
    EXPECT_EQ(seen.texts,
              "Use KZB Time|Log Date|Remember CSV File|Log Comms?|Log Location|Standard|European|Standard|Time Based|");
    EXPECT_EQ(Read("SaveCSVFileName"), "<none>");  // Cancel saves nothing
}

// Turning comms logging on asks first, because it locks the instrument's
// front panel; the answer decides whether anything is saved.
TEST_F(SettingsDialog, TurningCommsLoggingOnAsksFirst)
{
    const std::string logFolder = MakeTempFolder("settingsdlg_log");
    struct Row {
        const char* name;
        int answer;
        // In the No row this comes from the script's own later Cancel press. Answering Cancel ends
        // the dialog itself with 7, which differs from IDCANCEL, 2.
        INT_PTR result;
        bool saved;
    } rows[] = {
        {"Yes saves and starts logging", IDYES, IDOK, true},
        {"No keeps the dialog open", IDNO, IDCANCEL, false},
        {"Cancel ends the dialog with 7", IDCANCEL, 7, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the "1" saved by the Yes row would still be there when the later rows
        // expect no key.
        DeleteFileA(IniFilePath);
        CommsLogSetting = false;
        MessageBoxRecorder boxes;
        boxes.answers = {row.answer};
        bool stillOpen = false;
        bool locationEnabled = false;
        INT_PTR result = Run([&](HWND dialog) {
            // A real click is needed here, because the dialog enables the folder field in response
            // to it.
            SendDlgItemMessageA(dialog, IDC_SETTINGS_LOG_COMMS, BM_CLICK, 0, 0);
            locationEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_SETTINGS_LOG_LOCATION));
            SetDlgItemTextA(dialog, IDC_SETTINGS_LOG_LOCATION, logFolder.substr(0, logFolder.size() - 1).c_str());
            Press(dialog, IDOK);
            // A dialog that has ended can exist until its modal loop notices, but it is already
            // hidden, so visibility is checked as well as existence.
            stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
            if (stillOpen) Press(dialog, IDCANCEL);
        });
        EXPECT_TRUE(locationEnabled);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(stillOpen, row.answer == IDNO);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  "Enabling Comms Logging will disable the instrument's front panel while the software is connected "
                  "to it\nContinue?");
        EXPECT_EQ(boxes.shown[0].caption, "Log Comms");
        EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_YESNOCANCEL | MB_ICONINFORMATION));
        EXPECT_EQ(Read("DebugLogEnabled"), row.saved ? "1" : "<none>");
        EXPECT_EQ(IsCommsLogEnabled(), row.saved);
        EXPECT_EQ(CommsLogSetting, row.saved);
        if (row.saved) {
            EXPECT_EQ(std::string(GetCommsLogPath()), logFolder + "PELLUCOR_COMMS.log");
        }
        if (IsCommsLogEnabled()) ToggleCommsLog();
    }
}

// A log folder whose path leaves no room for the log's file: OK says so and
// keeps the dialog open, with nothing saved and logging as it was, whether
// logging is being turned on or stays on; the question comes only for a
// folder that can take the log.
TEST_F(SettingsDialog, ALogFolderTooLongForTheLogIsRefusedWithTheDialogKeptOpen)
{
    // 3 + 238 gives 241 characters, one above the limit. A folder of 240, a backslash and the 18
    // characters of the log's name make 259, or 260 bytes with the terminator.
    const std::string tooLong = "C:\\" + std::string(238, 'f');
    for (bool wasOn : {false, true}) {
        SCOPED_TRACE(wasOn ? "logging stays on" : "logging turned on");
        DeleteFileA(IniFilePath);
        CommsLogSetting = wasOn;
        if (IsCommsLogEnabled() != wasOn) ToggleCommsLog();
        MessageBoxRecorder boxes;
        bool stillOpen = false;
        INT_PTR result = Run([&](HWND dialog) {
            // When logging is on the box opens ticked, and a click would turn it off instead of
            // leaving it on.
            if (!wasOn) SendDlgItemMessageA(dialog, IDC_SETTINGS_LOG_COMMS, BM_CLICK, 0, 0);
            SetDlgItemTextA(dialog, IDC_SETTINGS_LOG_LOCATION, tooLong.c_str());
            Press(dialog, IDOK);
            stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
            Press(dialog, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_TRUE(stillOpen);
        // One box means the refusal came alone, without the question about the front panel.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  "The comms log cannot be written in this folder: its path is too long.\n\n"
                  "Please choose a folder whose path has at most 240 characters.");
        EXPECT_EQ(boxes.shown[0].caption, "Pellucor");
        EXPECT_EQ(Read("DebugLogEnabled"), "<none>");
        EXPECT_EQ(IsCommsLogEnabled(), wasOn);
        EXPECT_EQ(CommsLogSetting, wasOn);
        if (IsCommsLogEnabled()) ToggleCommsLog();
    }
}

TEST_F(SettingsDialog, NoQuestionWhenCommsLoggingStaysOnOrGoesOff)
{
    const std::string logFolder = MakeTempFolder("settingsdlg_on");
    for (bool turnOff : {false, true}) {
        SCOPED_TRACE(turnOff ? "turned off" : "left on");
        // The setting and the running log must agree before the dialog opens. The second pass
        // finds logging still on from the first, so the toggle below is skipped.
        CommsLogSetting = true;
        CopyBounded(CommsLogFolder, logFolder.substr(0, logFolder.size() - 1).c_str());
        if (!IsCommsLogEnabled()) ToggleCommsLog();
        MessageBoxRecorder boxes;
        INT_PTR result = Run([&](HWND dialog) {
            if (turnOff) SendDlgItemMessageA(dialog, IDC_SETTINGS_LOG_COMMS, BM_SETCHECK, BST_UNCHECKED, 0);
            Press(dialog, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(IsCommsLogEnabled(), !turnOff);
        EXPECT_EQ(Read("DebugLogEnabled"), turnOff ? "0" : "1");
    }
}
}  // namespace
