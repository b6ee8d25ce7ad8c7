// The harmonics view: its window procedure and commands, the list, the
// harmonics CSV file and the inter-harmonics output files.
#include "views/harmonics_view.h"

#include <commctrl.h>
#include <share.h>

#include <cstdio>
#include <cstring>

#include "base/control_ids.h"
#include "base/disk_file.h"
#include "base/numbers.h"
#include "base/seams.h"
#include "base/settings.h"
#include "base/strings.h"
#include "base/winutil.h"
#include "config/instrument_config.h"
#include "link/connection.h"
#include "logging/run_state.h"
#include "views/harmonics_chart.h"
#include "views/harmonics_download.h"
#include "views/office/excel_export.h"
#include "views/office/interharmonics_export.h"

int32_t HarmonicsViewMode = 2;
char HarmonicsCsvPath[kHarmonicsPathSize] = "";
char InterHarmonicsTempPath[kHarmonicsPathSize] = "";
int32_t InterHarmonicsFileLines = 0;

namespace {

constexpr const char* kProductCaption = "Pellucor";
constexpr unsigned char kDegreeSign = 0xB0;
constexpr int kGraphMode = 2;
constexpr int kChartRedrawCommand = 112;
constexpr int kFirstColumnWidth = 70;
constexpr int kColumnWidth = 68;
constexpr int kRefreshedCells = 15;

HWND g_view = nullptr;
char g_cellText[128];
// A pass's rows did not go into the CSV file, and the operator has been
// told; told again only after a row has gone in.
bool g_csvRowsLost = false;
// The CSV file chosen at START still waits for its heading, which goes in
// with the first rows (the file then replaced), over this many harmonics in
// the time-based layout.
bool g_csvHeadingDue = false;
int32_t g_csvHeadingCount = 0;

// What the list's columns and rows were built for: the list, the rows and
// the layout; none before the first build.
struct ListShape {
    HWND list = nullptr;
    int rows = -1;
    HarmonicsComputation layout = HarmonicsComputation::Other;
    bool operator==(const ListShape&) const = default;
};
ListShape g_listShape;

struct ChannelHeadings {
    const char* value;
    const char* ratio;
    const char* thd;
    const char* hvf;
};
const ChannelHeadings kChannelHeadings[kFilledHarmonicBlocks] = {
    {"PH1 V", "PH1 V %c", "THD 1 V %%", "HVF 1 V %%"},   {"PH1 A", "PH1 A %c", "THD 1 A %%", "HVF 1 A %%"},
    {"PH2 V", "PH2 V %c", "THD 2 V %%", "HVF 2 V %%"},   {"PH2 A", "PH2 A %c", "THD 2 A %%", "HVF 2 A %%"},
    {"PH3 V", "PH3 V %c", "THD 3 V %%", "HVF 3 V %%"},   {"PH3 A", "PH3 A %c", "THD 3 A %%", "HVF 3 A %%"},
    {"NEU A", "NEU A %c", "THD NEU A %%", "HVF NEU A %%"},
};

bool PhaseAngles(HarmonicsComputation c) { return c == HarmonicsComputation::PhaseAngle; }
char RatioUnit(HarmonicsComputation c) { return static_cast<char>(PhaseAngles(c) ? kDegreeSign : '%'); }

// A heading of the table formatted with the ratio's unit as its one argument.
std::string Heading(const char* format, HarmonicsComputation c) { return StringPrintf(format, RatioUnit(c)); }

// The channel headings in list order.
std::vector<std::string> ChannelHeadingList(HarmonicsComputation c, bool distortion)
{
    std::vector<std::string> headings;
    for (const ChannelHeadings& channel : kChannelHeadings) {
        headings.push_back(Heading(channel.value, c));
        headings.push_back(Heading(channel.ratio, c));
        if (distortion) {
            headings.push_back(Heading(c == HarmonicsComputation::HarmonicFactor ? channel.hvf : channel.thd, c));
        }
    }
    return headings;
}

std::string Engineering(double value, const char* unit)
{
    char text[64];
    FormatEngineering(value, text, sizeof text);
    return std::string(text) + unit;
}

// A number field of the CSV file: the European format gets a decimal comma.
std::string CsvNumber(const char* format, double value, bool european)
{
    std::string text = StringPrintf(format, value);
    if (european) {
        size_t point = text.find('.');
        if (point != std::string::npos) text[point] = ',';
    }
    return text;
}

// The channel fields of harmonic index h (value, ratio, and in the standard
// layout's distortion form the distortion field), each followed by S.
std::string ChannelFields(const HarmonicsRecord& record, int h, const HarmonicsCsvFormat& format, bool distortion,
                          char separator)
{
    std::string line;
    const int decimals = PhaseAngles(format.computation) ? 2 : 1;
    for (int k = 0; k < kFilledHarmonicBlocks; ++k) {
        const HarmonicBlock& block = record.blocks[k];
        line += CsvNumber("%lf", block.entries[h].value, format.european) + separator;
        line += CsvNumber(StringPrintf("%%.%dlf", decimals).c_str(), block.entries[h].ratio, format.european) +
                separator;
        if (distortion) {
            line += (h == 0 ? CsvNumber("%.3lf", block.thd, format.european) : std::string("-")) + separator;
        }
    }
    return line;
}

const HarmonicsRecord& ShownRecord() { return HarmonicsData[CurrentSlotIndex & (kSlotCount - 1)]; }

HWND HarmonicsListWindow() { return g_view ? GetDlgItem(g_view, kHarmonicsList) : nullptr; }

constexpr char kInterHarmonicsFileName[] = "TandrelInterHarmonics.DAT";

// Why InterHarmonicsTempPath is empty: the file's path as it would have
// been and the reason, for the message when a sweep ends.
std::string TempPathRefusal;

// The temporary file's path is kept only whole: a path cut to fit would
// name another file, in a folder that may not exist.
void BuildTempPaths()
{
    InterHarmonicsTempPath[0] = '\0';
    const std::string path = TempFilePath(kInterHarmonicsFileName, sizeof InterHarmonicsTempPath, &TempPathRefusal);
    CopyBounded(InterHarmonicsTempPath, path.c_str());
}

ListShape ShapeOf(HWND list, const HarmonicsRecord& record)
{
    return {list, RecordHarmonicRows(record), RecordComputation(record)};
}

void OnPassArrived()
{
    HarmonicsJob& job = CurrentHarmonicsJob;
    HarmonicsRecord& shown = HarmonicsData[job.slot & (kSlotCount - 1)];
    if (!SameHarmonicsPass(shown, job.record)) {
        std::memcpy(&shown, &job.record, sizeof shown);
        AppendHarmonicsCsvRow(shown);
    }
    job.passTaken = 1;
}

// A sweep that came in whole is written out. One that did not writes
// nothing, and the temporary file of an earlier sweep goes: EXPORT then has
// nothing to send rather than that sweep under this one's name. The same
// holds when this sweep's temporary file cannot be written; every file not
// written is named to the operator.
void OnSweepEnded(HWND view, bool read)
{
    InterHarmonicsFileLines = 0;
    if (!read) {
        if (InterHarmonicsTempPath[0]) DeleteFileA(InterHarmonicsTempPath);
        return;
    }
    const HarmonicsRecord& sweep = CurrentHarmonicsJob.record;
    const InterHarmonicsFilesWritten written =
        WriteInterHarmonicsFiles(InterHarmonicsTempPath, HarmonicsCsvPath, sweep.frequency);
    std::string failed;
    if (!InterHarmonicsTempPath[0]) {
        failed += "\n" + TempPathRefusal;
    } else if (!written.temp) {
        failed += std::string("\n") + InterHarmonicsTempPath;
    }
    if (!written.csv) failed += std::string("\n") + HarmonicsCsvPath;
    if (!failed.empty()) {
        const std::string text = "The inter-harmonics results could not be written to:" + failed;
        ShowMessageBox(view, text.c_str(), "Error", MB_OK | MB_ICONERROR);
    }
    if (written.temp) InterHarmonicsFileLines = sweep.harmonicCount;
}

// A passes download whose worker has given up ends in the view too: the
// button reads START again before the operator is told why.
void OnFailure(HWND view, LPARAM failure)
{
    if (RunState.load() == RunHarmonicsDownload && !InterHarmonicsMode) StopHarmonicsDownload(view);
    switch (failure) {
    case HarmonicsOver417:
        ShowMessageBox(view, "Harmonics measurements can only go up to 417 harmonics", "Error",
                       MB_OKCANCEL | MB_ICONINFORMATION);
        break;
    case HarmonicsOver7500:
        ShowMessageBox(view, "Interharmonics measurements can only go up to 7500", "Error",
                       MB_OKCANCEL | MB_ICONINFORMATION);
        break;
    case HarmonicsShortBlock:
        ShowMessageBox(view, "The harmonics download has stopped: the instrument sent an incomplete harmonics table",
                       "Harmonic Mode", MB_ICONEXCLAMATION);
        break;
    default:
        ShowMessageBox(view, "The harmonics download failed: the instrument did not answer", "Harmonic Mode",
                       MB_ICONEXCLAMATION);
        break;
    }
}

void SelectCsvFile(HWND view)
{
    char file[kHarmonicsPathSize] = "*.txt";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = view;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = "Select file for CSV logging";
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (ShowFileDialog(ofn, true)) SetDlgItemTextA(view, kHarmonicsCsvEdit, file);
}

HWND ChartWindow(HWND view) { return FindWindowExA(view, nullptr, kHarmonicsChartClass, nullptr); }

}  // namespace

HarmonicsComputation CurrentHarmonicsComputation()
{
    return ClassifyComputation(*SlotConfigs[CurrentSlotIndex & (kSlotCount - 1)]);
}

HarmonicsComputation RecordComputation(const HarmonicsRecord& record)
{
    return record.harmonicCount > 0 ? record.layout : CurrentHarmonicsComputation();
}

int RecordHarmonicRows(const HarmonicsRecord& record)
{
    return record.harmonicCount < 0 ? 0 : record.harmonicCount < kMaxHarmonics ? record.harmonicCount : kMaxHarmonics;
}

std::vector<std::string> HarmonicListHeadings(HarmonicsComputation computation)
{
    std::vector<std::string> headings = {"Harmonic", "Frequency"};
    for (std::string& heading : ChannelHeadingList(computation, HasDistortionColumn(computation)))
        headings.push_back(std::move(heading));
    return headings;
}

std::string HarmonicCellText(const HarmonicsRecord& record, int row, int column, bool peak,
                             HarmonicsComputation computation)
{
    if (row < 0 || row >= kMaxHarmonics || column < 0) return std::string();
    if (column == 0) return StringPrintf("%d", row + 1);
    if (column == 1) return Engineering((row + 1) * record.frequency, "Hz");
    const bool distortion = HasDistortionColumn(computation);
    const int perChannel = distortion ? 3 : 2;
    const int k = (column - 2) / perChannel;
    if (k >= kFilledHarmonicBlocks) return std::string();
    const HarmonicBlock& block = record.blocks[k];
    const HarmonicEntry& entry = block.entries[row];
    const int part = (column - 2) % perChannel;  // 0 value, 1 ratio, 2 distortion
    if (part == 0) return Engineering(peak ? entry.valuePeak : entry.value, k % 2 == 0 && k < 6 ? "V" : "A");
    if (part == 1) {
        const bool angles = PhaseAngles(computation);
        return StringPrintf("%.*f%c", angles ? 3 : 1, peak ? entry.ratioMax : entry.ratio, RatioUnit(computation));
    }
    if (row != 0) return " - ";
    return StringPrintf("%.*f%%", 3, peak ? block.thdMax : block.thd);
}

std::string HarmonicsCsvHeading(const HarmonicsCsvFormat& format, int32_t count)
{
    const char separator = format.european ? ';' : ',';
    std::string line = std::string("Time") + separator;
    if (count < 1) {
        line += std::string("Harmonic") + separator + "Frequency" + separator;
        for (const std::string& heading : ChannelHeadingList(format.computation, HasDistortionColumn(format.computation)))
            line += heading + separator;
    } else {
        const std::vector<std::string> channels = ChannelHeadingList(format.computation, false);
        for (int h = 1; h <= count; ++h) {
            line += StringPrintf("H%d %s", h, "Frequency") + separator;
            for (const std::string& heading : channels) line += StringPrintf("H%d %s", h, heading.c_str()) + separator;
        }
    }
    return line + "\n";
}

std::string HarmonicsCsvRows(const HarmonicsRecord& record, const HarmonicsCsvFormat& format,
                             const SYSTEMTIME& time, bool timeBased)
{
    if (record.harmonicCount < 1) return "\n";
    const char separator = format.european ? ';' : ',';
    const std::string stamp =
        StringPrintf("%02d:%02d:%02d.%03d", time.wHour, time.wMinute, time.wSecond, time.wMilliseconds) + separator;
    const int count = record.harmonicCount < kMaxHarmonics ? record.harmonicCount : kMaxHarmonics;
    std::string text;
    if (timeBased) {
        text = stamp;
        for (int h = 0; h < count; ++h) {
            text += CsvNumber("%.5lf", (h + 1) * record.frequency, format.european) + separator;
            text += ChannelFields(record, h, format, false, separator);
        }
        return text + "\n";
    }
    const bool distortion = HasDistortionColumn(format.computation);
    for (int h = 0; h < count; ++h) {
        text += stamp + StringPrintf("%d", h + 1) + separator;
        text += CsvNumber("%.5lf", (h + 1) * record.frequency, format.european) + separator;
        text += ChannelFields(record, h, format, distortion, separator) + "\n";
    }
    return text + "\n";
}

std::string FormatInterHarmonicNumber(double value)
{
    std::string text = StringPrintf("%0.8E", value);
    const size_t e = text.find('E');
    if (e == std::string::npos || e + 2 > text.size()) return text;
    std::string digits = text.substr(e + 2);
    while (digits.size() < 3) digits.insert(digits.begin(), '0');
    return text.substr(0, e + 2) + digits;
}

namespace {
// Line n of a sweep: n, its frequency and the three phases' voltage and current.
std::string SweepLine(int n, double frequencyStep)
{
    std::string line = std::to_string(n) + "," + FormatInterHarmonicNumber(n * frequencyStep);
    for (int k = 0; k < 6; ++k) line += "," + FormatInterHarmonicNumber(InterHarmonicsBlocks[k][n - 1]);
    return line;
}
}  // namespace

namespace {
// Writes the text to a new file at path. A file not written whole is
// removed, and so is an earlier file there that could not be replaced, as
// far as it can be: no part of a sweep, nor another sweep, stays under the
// name.
bool WriteWholeFile(const char* path, const std::string& text)
{
    bool written = false;
    // The CSV file's path comes from a dialog: only a file on a disk.
    if (FILE* file = OpenDiskFile(path, "w", _SH_DENYNO)) {
        written = std::fputs(text.c_str(), file) >= 0;
        written = std::fclose(file) == 0 && written;
    }
    if (!written) DeleteFileA(path);
    return written;
}
}  // namespace

InterHarmonicsFilesWritten WriteInterHarmonicsFiles(const char* tempPath, const char* csvPath, double frequencyStep)
{
    InterHarmonicsFilesWritten written;
    if (tempPath && tempPath[0]) {
        std::string text;
        for (int n = 1; n <= kMaxInterHarmonicLines; ++n)
            text += SweepLine(n, frequencyStep) + "," + FormatInterHarmonicNumber(0.0) + "\n";
        written.temp = WriteWholeFile(tempPath, text);
    }
    if (!csvPath || !csvPath[0]) return written;
    std::string text = "Harmonic, Frequency, Inter Harmonic Voltage Ph1, Inter Harmonic Current Ph1, Inter Harmonic "
                       "Voltage Ph2, Inter Harmonic Current Ph2, Inter Harmonic Voltage Ph3, Inter Harmonic Current "
                       "Ph3\n";
    for (int n = 1; n <= kMaxInterHarmonicLines; ++n) text += SweepLine(n, frequencyStep) + "\n";
    written.csv = WriteWholeFile(csvPath, text);
    return written;
}

void InsertHarmonicColumns(HWND list)
{
    if (!list) return;
    const std::vector<std::string> headings = HarmonicListHeadings(RecordComputation(ShownRecord()));
    for (size_t c = 0; c < headings.size(); ++c) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(headings[c].c_str());
        column.cx = c == 0 ? kFirstColumnWidth : kColumnWidth;
        column.iSubItem = static_cast<int>(c);
        SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
    }
}

void RefreshHarmonicsList()
{
    HWND list = HarmonicsListWindow();
    if (!list) return;
    const ListShape shape = ShapeOf(list, ShownRecord());
    if (!(shape == g_listShape)) {
        g_listShape = shape;
        SendMessageA(list, WM_SETREDRAW, FALSE, 0);
        ClearListView(list);
        while (SendMessageA(list, LVM_DELETECOLUMN, 0, 0)) {
        }
        InsertHarmonicColumns(list);
        for (int row = 0; row < shape.rows; ++row) AppendListViewRow(list, nullptr, row, true);
        SendMessageA(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
        return;
    }
    const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        for (int cell = 0; cell < kRefreshedCells; ++cell) {
            LVITEMA item{};
            item.mask = LVIF_TEXT;
            item.iItem = row;
            item.iSubItem = cell;
            item.pszText = LPSTR_TEXTCALLBACKA;
            SendMessageA(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        }
    }
    InvalidateRect(list, nullptr, FALSE);
}

void ShowCurrentHarmonics()
{
    if (g_view) {
        HWND chart = ChartWindow(g_view);
        if (chart && IsWindowVisible(chart)) PostMessageA(chart, WM_COMMAND, kChartRedrawCommand, 0);
    }
    RefreshHarmonicsList();
}

void AppendHarmonicsCsvRow(const HarmonicsRecord& pass)
{
    ShowCurrentHarmonics();
    if (!HarmonicsCsvPath[0]) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The heading and the rows in the layout of the passes they hold; the
    // first rows replace the file, under their heading, later ones are
    // appended.
    const HarmonicsCsvFormat format{RecordComputation(pass), CsvEuropeanFormat};
    std::string lines = HarmonicsCsvRows(pass, format, now, TimeBasedHarmonicsCsv);
    if (g_csvHeadingDue) lines = HarmonicsCsvHeading(format, g_csvHeadingCount) + lines;
    bool written = false;
    if (FILE* file = OpenDiskFile(HarmonicsCsvPath, g_csvHeadingDue ? "w" : "a", _SH_DENYNO)) {
        written = std::fputs(lines.c_str(), file) >= 0;
        written = std::fclose(file) == 0 && written;
    }
    if (written) g_csvHeadingDue = false;
    // A file that another program holds (a spreadsheet showing it keeps it
    // to itself) takes no rows: the operator hears of it, once while it
    // lasts, rather than find passes missing from the file later.
    if (written || g_csvRowsLost) {
        g_csvRowsLost = !written;
        return;
    }
    g_csvRowsLost = true;
    const std::string text = std::string("The harmonics results could not be written to:\n") + HarmonicsCsvPath;
    ShowMessageBox(g_view, text.c_str(), "Error", MB_OK | MB_ICONERROR);
}

void WriteHarmonicsCsvHeader(HWND owner, char* path, size_t size, int32_t count)
{
    char name[kHarmonicsPathSize + 1] = "";
    if (g_view) GetEditLine(GetDlgItem(g_view, kHarmonicsCsvEdit), name, kHarmonicsPathSize);
    if (size > 0) path[0] = '\0';
    g_csvHeadingDue = false;
    if (!name[0] || !CanWriteDiskFile(name)) {
        ShowMessageBox(owner, "Please choose a valid filename for CSV logging", kProductCaption, MB_ICONINFORMATION);
        return;
    }
    g_csvHeadingDue = true;
    g_csvHeadingCount = count;
    CopyBounded(path, size, name);
    g_csvRowsLost = false;
    if (RememberCsvFileName) SaveHarmonicsCsvFileNameSetting(name);
}

HarmonicsControlDecision DecideHarmonicsControls(bool enable, int32_t runState, bool anyConnected, int32_t viewMode)
{
    HarmonicsControlDecision d{};
    d.chartShown = viewMode == kGraphMode;
    d.enabled = enable;
    if (!enable) return d;
    d.startAndModes = anyConnected;
    d.fileControls = anyConnected && runState == RunIdle;
    d.chartControls = anyConnected;
    d.boldButton = kHarmonicsTableButton + (viewMode >= 0 && viewMode <= kGraphMode ? viewMode : kGraphMode);
    return d;
}

LRESULT HandleHarmonicsViewCommand(int id, HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (id >= kHarmonicsTableButton && id <= kHarmonicsGraphButton) {
        const int mode = id - kHarmonicsTableButton;
        if (mode != HarmonicsViewMode) {
            HarmonicsViewMode = mode;
            PostMessageA(GetParent(view), WM_COMMAND, kMainRefreshCommand, 0);
            if (HWND chart = ChartWindow(view)) PostMessageA(chart, WM_COMMAND, kChartRedrawCommand, 1);
            if (mode != kGraphMode) RefreshHarmonicsList();
        }
        return 0;
    }
    switch (id) {
    case kHarmonicsRunButton: ToggleHarmonicsDownload(view); return 0;
    case kHarmonicsSelectFileButton: SelectCsvFile(view); return 0;
    case kHarmonicsExportButton:
        // The last download's sweep belongs to its instrument: with another
        // one on show, that one's pass is what the table shows and goes.
        if (InterHarmonicsMode && CurrentHarmonicsJob.slot == static_cast<uint32_t>(CurrentSlotIndex & (kSlotCount - 1)))
            ExportInterHarmonicsToExcel(view, InterHarmonicsTempPath, InterHarmonicsFileLines);
        else
            ExportHarmonicsToExcel(view);
        return 0;
    case kHarmonicsPassCommand: OnPassArrived(); return 0;
    case kInterHarmonicsEndCommand: OnSweepEnded(view, lParam == 1); return 0;
    case kHarmonicsFailedCommand: OnFailure(view, lParam); return 0;
    default: break;
    }
    return DefWindowProcA(view, message, wParam, lParam);
}

LRESULT CALLBACK HarmonicsViewWndProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        g_view = view;
        BuildTempPaths();
        return 0;
    case WM_NOTIFY: {
        auto* info = reinterpret_cast<NMLVDISPINFOA*>(lParam);
        if (info->hdr.code == LVN_GETDISPINFOA && (info->item.mask & LVIF_TEXT) && info->item.pszText) {
            const HarmonicsRecord& record = ShownRecord();
            const std::string text = HarmonicCellText(record, info->item.iItem, info->item.iSubItem,
                                                      HarmonicsViewMode != 0, RecordComputation(record));
            CopyBounded(g_cellText, sizeof g_cellText, text.c_str());
            CopyBounded(info->item.pszText, static_cast<size_t>(info->item.cchTextMax), g_cellText);
            return 0;
        }
        break;
    }
    case WM_COMMAND: return HandleHarmonicsViewCommand(LOWORD(wParam), view, message, wParam, lParam);
    case WM_DESTROY:
        if (g_view == view) g_view = nullptr;
        break;
    default: break;
    }
    return DefWindowProcA(view, message, wParam, lParam);
}
