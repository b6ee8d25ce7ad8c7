// Pictures of a view to a BMP file, the clipboard and Word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "base/seams.h"
#include "office_fixture.h"
#include "support/test_env.h"
#include "views/office/view_export.h"
#include "views_fixture.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int kWidth = 101;  // rows of 303 bytes, written padded to 304
constexpr int kHeight = 50;
// Red, green and blue differ within each colour, so a swapped byte order cannot pass for the right
// one.
constexpr COLORREF kLeft = RGB(200, 30, 40);
constexpr COLORREF kRight = RGB(10, 60, 220);

// A test view: left half one colour, right half another, so that a picture
// read back shows whether its pixels, their order and its size are right.
class ViewExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The Word export works through COM on this thread, so COM is set up before a test body
        // runs and given up last in TearDown.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        view_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(view_, nullptr);
        folder_ = MakeTempFolder("viewexport");
    }
    void TearDown() override
    {
        DestroyWindow(view_);
        // The tests' hooks capture locals by reference, so a hook left in place would refer to
        // variables that are gone by the next test.
        SetFileDialogHook({});
        CoUninitialize();
    }

    ViewPicture Picture()
    {
        ViewPicture picture;
        picture.window = view_;
        picture.rect = {0, 0, kWidth, kHeight};
        // The pixels come from this callback and not from the window, which is created without
        // WS_VISIBLE. It captures the fixture, so a picture must not outlive its test.
        picture.draw = [this](HDC dc, const RECT& rect) {
            ++draws_;
            RECT left = rect, right = rect;
            // With a width of 101 the split is at 50: columns 0 to 49 are the left colour and 50
            // to 100 the right one, since FillRect leaves out the right edge.
            left.right = right.left = rect.left + (rect.right - rect.left) / 2;
            HBRUSH a = CreateSolidBrush(kLeft), b = CreateSolidBrush(kRight);
            FillRect(dc, &left, a);
            FillRect(dc, &right, b);
            DeleteObject(a);
            DeleteObject(b);
        };
        return picture;
    }

    void Export(int id)
    {
        ExportViewBitmap(view_, id, [this] { return Picture(); });
    }

    HWND view_ = nullptr;
    std::string folder_;
    int draws_ = 0;
};

// A file that cannot be opened gives an empty vector, the same as an empty file. The Word test
// below relies on this to see that no record was written.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes, lowest first. The top byte is widened before the shift because a uint8_t is
// promoted to int, where a value of 128 or more shifted by 24 does not fit. The caller must make
// sure that at + 3 is inside the data.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }

// The headers say what the layout says and the pixels are the view's.
void ExpectViewBmp(const std::string& path)
{
    auto bytes = ReadFile(path);
    const uint32_t rowSize = 304;
    // 54 bytes of headers and 50 rows of 304 make 15254. The size has to be an ASSERT: the reads
    // below index the bytes without checking and would run past the end of a short file.
    ASSERT_EQ(bytes.size(), 54u + rowSize * kHeight) << path;
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(U32(bytes, 2), bytes.size());
    EXPECT_EQ(U32(bytes, 10), 54u);
    EXPECT_EQ(U32(bytes, 14), 40u);
    EXPECT_EQ(static_cast<int32_t>(U32(bytes, 18)), kWidth);
    // A positive height means that the rows are stored from the bottom up, which is why the first
    // pixel in the file is the bottom left one.
    EXPECT_EQ(static_cast<int32_t>(U32(bytes, 22)), kHeight);
    EXPECT_EQ(bytes[28], 24);
    EXPECT_EQ(U32(bytes, 38), 3780u);
    // First pixel (bottom left) and last pixel of a row, blue green red.
    const uint8_t* first = &bytes[54];
    const uint8_t* last = &bytes[54 + (kWidth - 1) * 3];
    EXPECT_EQ(first[2], GetRValue(kLeft));
    EXPECT_EQ(first[1], GetGValue(kLeft));
    EXPECT_EQ(first[0], GetBValue(kLeft));
    EXPECT_EQ(last[2], GetRValue(kRight));
    EXPECT_EQ(last[0], GetBValue(kRight));
}

TEST(ViewChoice, FirstVisibleViewElseAResultsPanel)
{
    // The first rows leave the later flags set as well, to show the order of preference: scope,
    // then capture, then chart. With none of them visible the layout number decides: 1 gives panel
    // 1 and 3 gives panel 3, while 4, 9 and 14 give panel 0.
    struct {
        bool scope, capture, chart;
        int layout;
        PicturedView view;
        int panel;
    } const cases[] = {
        {true, true, true, 2, PicturedView::Scope, 0},
        {false, true, true, 2, PicturedView::Capture, 0},
        {false, false, true, 2, PicturedView::HarmonicsChart, 0},
        // The harmonics view in a table mode hides its chart: a panel.
        {false, false, false, 0, PicturedView::ResultsPanel, 0},
        {false, false, false, 1, PicturedView::ResultsPanel, 1},
        {false, false, false, 3, PicturedView::ResultsPanel, 3},
        // Two or more panels: always panel 0, whether shown or not.
        {false, false, false, 4, PicturedView::ResultsPanel, 0},
        {false, false, false, 9, PicturedView::ResultsPanel, 0},
        {false, false, false, 14, PicturedView::ResultsPanel, 0},
    };
    for (const auto& c : cases) {
        ViewChoice choice = ChooseViewToPicture(c.scope, c.capture, c.chart, c.layout);
        EXPECT_EQ(choice.view, c.view) << c.layout;
        EXPECT_EQ(choice.panel, c.panel) << c.layout;
    }
}

// The name is used as typed: no extension is added.
TEST_F(ViewExportTest, SaveToBitmapWritesTheNamedFile)
{
    const std::string path = folder_ + "view picture";
    OPENFILENAMEA seen{};
    std::string preset;
    SetFileDialogHook([&](OPENFILENAMEA& ofn, bool save) {
        EXPECT_TRUE(save);
        seen = ofn;
        // The preset is copied before the next line overwrites the same buffer with the chosen
        // path.
        preset = ofn.lpstrFile;
        lstrcpynA(ofn.lpstrFile, path.c_str(), ofn.nMaxFile);
        return true;
    });
    MessageBoxRecorder boxes;
    Export(kSaveBitmapCommand);
    EXPECT_EQ(preset, "*.bmp");
    EXPECT_STREQ(seen.lpstrTitle, "Save to Bitmap");
    EXPECT_EQ(seen.nMaxFile, 260u);
    // OFN_OVERWRITEPROMPT is not among the flags, so the dialog does not ask about an existing
    // file; the export asks with a message box of its own.
    EXPECT_EQ(seen.Flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_PATHMUSTEXIST));
    EXPECT_EQ(seen.lpstrFilter, nullptr);
    EXPECT_EQ(seen.lpstrDefExt, nullptr);
    ExpectViewBmp(path);
    EXPECT_TRUE(boxes.shown.empty());
}

// A file of the chosen name is replaced only when the operator says so.
TEST_F(ViewExportTest, SaveToBitmapAsksBeforeReplacingAFile)
{
    const std::string path = folder_ + "earlier.bmp";
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the export looks for it.
    std::ofstream(path, std::ios::binary) << "keep";
    SetFileDialogHook([&](OPENFILENAMEA& ofn, bool) {
        lstrcpynA(ofn.lpstrFile, path.c_str(), ofn.nMaxFile);
        return true;
    });
    MessageBoxRecorder boxes;
    // The answers are used in order: the first export is cancelled and must leave the file and the
    // draw count alone, the second is confirmed and replaces the file.
    boxes.answers = {IDCANCEL, IDOK};
    Export(kSaveBitmapCommand);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The file " + path + " exists already.\n\nWould you like to Override this file?");
    EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_OKCANCEL));
    EXPECT_EQ(ReadFile(path), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(draws_, 0);

    Export(kSaveBitmapCommand);
    EXPECT_EQ(boxes.shown.size(), 2u);
    ExpectViewBmp(path);
}

TEST_F(ViewExportTest, CancelledSaveDialogPicturesNothing)
{
    SetFileDialogHook([](OPENFILENAMEA&, bool) { return false; });
    Export(kSaveBitmapCommand);
    Export(12345);  // not an export command
    EXPECT_EQ(draws_, 0);
}

// Nothing else may hold the bitmap when the clipboard takes it: its pixels
// read back as the view's.
TEST_F(ViewExportTest, CopyToClipboardHoldsTheViewAsBitmap)
{
    bool dialog = false;
    SetFileDialogHook([&](OPENFILENAMEA&, bool) { return dialog = true; });
    Export(kCopyToClipboardCommand);
    EXPECT_FALSE(dialog);
    ASSERT_TRUE(OpenClipboard(view_));
    // The clipboard owns this handle, so the test only reads from it and does not delete it.
    HBITMAP held = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(held, nullptr);
    BITMAP description{};
    ASSERT_TRUE(GetObjectA(held, sizeof(description), &description));
    EXPECT_EQ(description.bmWidth, kWidth);
    EXPECT_EQ(description.bmHeight, kHeight);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // A bitmap can be selected into one device context at a time, so a null result here means that
    // the export still has it selected in its own.
    HGDIOBJ previous = SelectObject(dc, held);
    EXPECT_NE(previous, nullptr) << "the clipboard's bitmap is still selected elsewhere";
    EXPECT_EQ(GetPixel(dc, 0, 0), kLeft);
    EXPECT_EQ(GetPixel(dc, kWidth - 1, kHeight - 1), kRight);
    SelectObject(dc, previous);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    CloseClipboard();
}

// Sets TMP for the test's process (GetTempPath reads it) while it lives.
class TempFolderOverride {
public:
    explicit TempFolderOverride(const std::string& folder)
    {
        char old[MAX_PATH] = {};
        had_ = GetEnvironmentVariableA("TMP", old, sizeof(old)) > 0;
        old_ = old;
        SetEnvironmentVariableA("TMP", folder.c_str());
    }
    // A null value removes the variable, which restores the state in which TMP was not set at all.
    ~TempFolderOverride() { SetEnvironmentVariableA("TMP", had_ ? old_.c_str() : nullptr); }

private:
    bool had_;
    std::string old_;
};

TEST_F(ViewExportTest, ExportToWordInsertsScreencapIntoANewDocument)
{
    TempFolderOverride temp(folder_);
    OfficeStandIn standIn;
    MessageBoxRecorder boxes;
    Export(kExportToWordCommand);
    const std::string picture = folder_ + "screencap.bmp";
    ExpectViewBmp(picture);  // left in the temporary folder
    auto record = standIn.WaitForRecord();
    std::string escaped;
    // The record writes text with doubled backslashes, so the expected path is escaped in the same
    // way.
    for (char c : picture) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    // The calls are compared as a whole, so an added, missing or reordered one fails the test.
    // ERROR:80020004 is how Automation passes an optional argument that was left out;
    // Documents.Add gets four of them.
    EXPECT_EQ(OfficeStandIn::Calls(record),
              (Lines{"Word | Visible | PUT | I4:1", "Word | Documents | GET | ",
                     "Word.Documents | Add | METHOD | ERROR:80020004, ERROR:80020004, ERROR:80020004, ERROR:80020004",
                     "Word.Documents.Add | InlineShapes | GET | ",
                     "Word.Documents.Add.InlineShapes | AddPicture | METHOD | BSTR:\"" + escaped + "\""}));
    EXPECT_EQ(OfficeStandIn::Unreleased(record), Lines{});
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ViewExportTest, WordThatCannotBeStartedIsReported)
{
    TempFolderOverride temp(folder_);
    struct {
        bool registered;
        const char* fail;
        const char* text;
    } const cases[] = {{false, "", "Word server not found on this PC"},
                       {true, "CreateInstance", "Word is not registered properly on this PC"}};
    for (const auto& c : cases) {
        OfficeStandIn standIn(c.registered);
        standIn.Fail(c.fail);
        MessageBoxRecorder boxes;
        Export(kExportToWordCommand);
        ASSERT_EQ(boxes.shown.size(), 1u) << c.text;
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(boxes.shown[0].caption, "Word Export Error");
        EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));
        EXPECT_EQ(boxes.shown[0].owner, view_);
        if (c.registered) standIn.WaitForRecord();
    }
}

// A call Word refuses, also a name it does not know, is told with where the
// picture is; no object is left behind.
TEST_F(ViewExportTest, WordRefusalsAreReportedAndThePictureStaysOnDisk)
{
    TempFolderOverride temp(folder_);
    const std::string picture = folder_ + "screencap.bmp";
    // The message depends on the step that failed: Documents and Add belong to opening the
    // document, InlineShapes and AddPicture to placing the picture. A call that fails gives
    // 0x80004005, and a name that Word does not know gives 0x80020006.
    struct {
        const char* fail;
        const char* unknown;
        const char* text;
    } const cases[] = {
        {"Add", "", "Word could not open a new document (error 0x80004005)."},
        {"", "Add", "Word could not open a new document (error 0x80020006)."},
        {"Documents", "", "Word could not open a new document (error 0x80004005)."},
        {"AddPicture", "", "Word could not take the picture (error 0x80004005)."},
        {"", "InlineShapes", "Word could not take the picture (error 0x80020006)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fail) + c.unknown);
        OfficeStandIn standIn;
        standIn.Fail(c.fail, c.unknown);
        MessageBoxRecorder boxes;
        Export(kExportToWordCommand);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  std::string(c.text) + "\n\nThe picture was not put into Word; it is saved as " + picture + ".");
        EXPECT_EQ(boxes.shown[0].caption, "Word Export Error");
        ExpectViewBmp(picture);
        EXPECT_EQ(OfficeStandIn::Unreleased(standIn.WaitForRecord()), Lines{});
    }
}

// A view with nothing to picture (the capture view of an instrument not
// connected) says so before any file is asked for: no Save dialog, no
// question about replacing a file, no file, no Word.
TEST_F(ViewExportTest, AViewWithNothingToPictureSaysSoBeforeAskingForAFile)
{
    TempFolderOverride temp(folder_);
    const std::string earlier = folder_ + "earlier.bmp";
    std::ofstream(earlier, std::ios::binary) << "keep";
    int dialogs = 0;
    SetFileDialogHook([&](OPENFILENAMEA& ofn, bool) {
        ++dialogs;
        lstrcpynA(ofn.lpstrFile, earlier.c_str(), ofn.nMaxFile);
        return true;
    });
    ViewsWindow views;
    // The rectangle is asked for after the instrument is marked as not connected, so it is the one
    // the real capture view gives in that state.
    InstrumentSlots[CurrentSlotIndex].connected = 0;
    RECT capture{};
    GetCaptureImageRect(GetCaptureWindow(), &capture, false, nullptr);
    const struct {
        const char* what;
        RECT rect;
    } shown[] = {{"the capture view of an instrument not connected", capture},
                 {"a view of no width", {0, 0, 0, kHeight}}};
    const struct {
        int id;
        const char* caption;
    } commands[] = {{kSaveBitmapCommand, "Save to Bitmap"},
                    {kExportToWordCommand, "Export to Word"},
                    {kCopyToClipboardCommand, "Copy to Clipboard"}};
    for (const auto& view : shown)
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(view.what) + ", " + command.caption);
            OfficeStandIn standIn;
            MessageBoxRecorder boxes;
            // Making the picture does not draw it, so draws_ stays at 0 although this function may
            // be called. The dialog and draw counts run on through all six combinations and must
            // still be 0 at the last.
            ExportViewBitmap(view_, command.id, [&] {
                ViewPicture picture = Picture();
                picture.rect = view.rect;
                return picture;
            });
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, "The view on show has nothing to picture.\n\nNothing was exported.");
            EXPECT_EQ(boxes.shown[0].caption, command.caption);
            EXPECT_EQ(boxes.shown[0].owner, view_);
            EXPECT_EQ(dialogs, 0);
            EXPECT_EQ(draws_, 0);
            EXPECT_EQ(ReadFile(earlier), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
            EXPECT_FALSE(FileExists((folder_ + "screencap.bmp").c_str()));
            EXPECT_FALSE(FileExists(standIn.RecordPath().c_str())) << "Word was started";
        }
}

// A picture that could not be written is reported, and Word never sees it.
TEST_F(ViewExportTest, UnwrittenBitmapIsReportedAndNotSentToWord)
{
    const std::string missing = folder_ + "no such folder\\";
    std::string tooLong = folder_;  // no room left for the picture's name
    while (tooLong.size() < 255) tooLong += "x";
    // The folder is now 256 characters long, and the 13 of screencap.bmp bring the path to 269,
    // more than the 260 of MAX_PATH.
    tooLong += "\\";
    const struct {
        const char* what;
        std::string temp;
        std::string text;
    } cases[] = {
        {"a folder that does not exist", missing, "The bitmap file could not be written:\n" + missing + "screencap.bmp"},
        {"a path too long", tooLong,
         "The bitmap file could not be written:\n" + tooLong + "screencap.bmp (the path is too long)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolderOverride temp(c.temp);
        OfficeStandIn standIn;
        MessageBoxRecorder boxes;
        Export(kExportToWordCommand);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Word Export Error");
        EXPECT_EQ(boxes.shown[0].text, c.text);
        // There is no event to wait for when Word is rightly not started, so a wrongly started one
        // gets a moment to write its record before the check.
        Sleep(300);
        EXPECT_TRUE(ReadFile(standIn.RecordPath()).empty()) << "Word was started";
    }
    SetFileDialogHook([&](OPENFILENAMEA& ofn, bool) {
        lstrcpynA(ofn.lpstrFile, (missing + "a.bmp").c_str(), ofn.nMaxFile);
        return true;
    });
    MessageBoxRecorder boxes;
    Export(kSaveBitmapCommand);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_NE(boxes.shown[0].text.find(missing + "a.bmp"), std::string::npos);
}

}  // namespace
