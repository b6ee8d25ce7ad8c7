// Screenshots: the line formats, the monochrome and colour downloads from
// simulated instruments of each series (both screen groups of the
// dual-screen series), the picture each instrument's view paints, the
// "dlcap.bmp" file, and failed transfers.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <process.h>

#include "base/progress_dialog.h"
#include "base/seams.h"
#include "link/settings_commands.h"
#include "views/bmp_file.h"
#include "views_fixture.h"

namespace {

// A pixel code holds two bits each for red, green and blue, from the top down, and each pair picks
// a level here. Code 0x34 is 11 01 00 in binary and gives red 255, green 64, blue 0. The steps are
// uneven, so the levels cannot be had by multiplying.
constexpr uint8_t kLevels[4] = {0, 64, 128, 255};

// The colour the simulated instrument shows at a pixel.
COLORREF SimColour(int code) { return RGB(kLevels[(code >> 4) & 3], kLevels[(code >> 2) & 3], kLevels[code & 3]); }

// A file that cannot be opened reads as an empty vector, not as an error, so callers check the
// size or make sure beforehand that the file exists.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string WindowText(HWND window)
{
    char text[128] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// After the two characters "#S", each pair of hex digits is a byte of eight pixels. 01 reversed is
// 80 and inverted 7F; FF becomes 00; 80 reversed is 01 and inverted FE.
TEST(ScreenLines, MonochromeBytesAreBitReversedAndInverted)
{
    uint8_t row[3] = {};
    ASSERT_TRUE(DecodeMonoLine("#S01FF80", 3, row));
    EXPECT_EQ(row[0], 0x7F);
    EXPECT_EQ(row[1], 0x00);
    EXPECT_EQ(row[2], 0xFE);
    // Three bytes need six digits and this line has five, so the decoder has to refuse it rather
    // than read past its end.
    EXPECT_FALSE(DecodeMonoLine("#S01FF8", 3, row));  // a line cut short
}

// Only the low six bits of a character count: 0x40 gives black and 0x7F white. 0x46 leaves 00 01
// 10, which is red 0, green 64, blue 128. The bytes come out as blue, green, red, the order a
// 24-bit bitmap stores.
TEST(ScreenLines, ColourCharactersGiveTwoBitLevels)
{
    const struct {
        char c;
        uint8_t bgr[3];
    } cases[] = {{0x34, {0, 64, 255}}, {0x40, {0, 0, 0}}, {0x7F, {255, 255, 255}}, {0x46, {128, 64, 0}}};
    for (const auto& c : cases) {
        // No level equals 1, so a byte that the decoder fails to write shows up in the comparison.
        uint8_t bgr[3] = {1, 1, 1};
        DecodeColourCharacter(c.c, bgr);
        EXPECT_EQ(std::vector<uint8_t>(bgr, bgr + 3), std::vector<uint8_t>(c.bgr, c.bgr + 3)) << int(c.c);
    }
}

TEST(ScreenLines, EveryScreenRowLandsInThePictureTopRowLast)
{
    ScreenImage image;
    image.width = 4;
    image.height = 3;
    // Three rows of 4 * 3 = 12 bytes. The filler is neither black nor white, so a row written to
    // the wrong place leaves it visible. Screen row y belongs at (3 - 1 - y) * 12: row 0 at byte
    // 24, row 2 at byte 0.
    image.pixels.assign(36, 0xAA);
    DecodeColourRow("\x7F\x7F\x7F\x7F", 0, image);  // white top row
    DecodeColourRow("\x40\x40\x40\x40", 2, image);  // black bottom row
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(image.pixels[24 + i], 255) << i;  // last rows of a bottom-up picture: the top
        EXPECT_EQ(image.pixels[i], 0) << i;
    }
}

TEST(ScreenLines, CommandsAndGeometryPerSeries)
{
    // Group 0 means that no group is named in the command; 1 and 2 are appended as they are, after
    // COLOUR where that is present.
    EXPECT_EQ(ScreenCommand(false, 0), "SCREEN?\n");
    EXPECT_EQ(ScreenCommand(true, 0), "SCREEN,COLOUR?\n");
    EXPECT_EQ(ScreenCommand(false, 2), "SCREEN,GROUP2?\n");
    EXPECT_EQ(ScreenCommand(true, 1), "SCREEN,COLOUR,GROUP1?\n");
    const struct {
        uint32_t series;
        uint8_t connected;
        uint32_t width, height;
    } cases[] = {{1, 1, 512, 272}, {6, 1, 512, 272}, {16, 1, 512, 272}, {2, 1, 320, 240},
                 {3, 1, 320, 240}, {4, 1, 320, 240}, {5, 1, 320, 240},  {5, 0, 0, 0}};
    for (const auto& c : cases) {
        InstrumentSlot slot{};
        slot.seriesCode = c.series;
        slot.connected = c.connected;
        // Neither size is 9, so the zeros expected for the slot that is not connected must have
        // been written by the function.
        uint32_t width = 9, height = 9;
        GetScreenGeometry(slot, &width, &height);
        EXPECT_EQ(width, c.width) << c.series;
        EXPECT_EQ(height, c.height) << c.series;
    }
}

struct CaptureCase {
    int series;
    int screenGroup;  // CurrentScreenGroup: 0 or 1
};

// Each test gets a main window, a simulated instrument of the case's series in slot 0 and the
// capture view. Tests press the view's buttons by sending WM_COMMAND, then look at ScreenImages,
// at the commands the instrument received and at the recorded message boxes.
class CaptureViewTest : public ::testing::TestWithParam<CaptureCase> {
protected:
    void SetUp() override
    {
        // Slot, screen group and pictures are globals shared with the other tests, so they are set
        // before the view and the instrument come into being.
        CurrentSlotIndex = 0;
        CurrentScreenGroup = GetParam().screenGroup;
        ScreenImages[0] = ScreenImage{};
        window_ = std::make_unique<ViewsWindow>();
        // The instrument is given the main window's handle, so the window is made first, and
        // TearDown drops the two in the opposite order.
        instrument_ = std::make_unique<ConnectedInstrument>(GetParam().series, 0, window_->Main());
        ASSERT_TRUE(instrument_->Connected());
        view_ = GetCaptureWindow();
        SetCaptureTitle(view_, 0);
        window_->Show(view_);
        // Forgets what was sent while connecting, so that a test can compare the complete list of
        // commands its download caused.
        instrument_->sim.ClearReceived();
    }
    void TearDown() override
    {
        CurrentScreenGroup = 0;
        instrument_.reset();
        window_.reset();
    }

    // CurrentScreenGroup counts from 0, but the commands and the simulator count groups from 1.
    int SimGroup() const { return GetParam().screenGroup + 1; }
    // Used in file names. The dual-screen series runs once per group, and without the suffix the
    // second run would overwrite the pictures of the first.
    std::string Name() const
    {
        std::string name = SeriesName(GetParam().series);
        if (GetParam().series == SeriesKzb64) name += "_group" + std::to_string(SimGroup());
        return name;
    }
    std::string GroupSuffix() const
    {
        return GetParam().series == SeriesKzb64 ? ",GROUP" + std::to_string(SimGroup()) : "";
    }

    // Presses a download button; the picture, checked for its kind and the
    // size of the series' screen (given back), which must be valid.
    const ScreenImage& Download(bool colour, int* width, int* height)
    {
        // SendMessage returns once the view has handled the button. The pump then deals with
        // whatever was posted to the windows in the meantime.
        SendMessageA(view_, WM_COMMAND, colour ? kCaptureColour : kCaptureMono, 0);
        PumpViewMessages();
        // Only EXPECT checks can stand here, since ASSERT needs a function that returns void.
        // Callers therefore assert image.valid themselves before they look at pixels.
        EXPECT_TRUE(boxes_.shown.empty());
        const ScreenImage& image = ScreenImages[0];
        EXPECT_EQ(image.isColour, colour ? 1 : 0);
        kzbsim::ScopeScreen::ScreenSize(GetParam().series, width, height);
        EXPECT_EQ(image.width, static_cast<uint32_t>(*width));
        EXPECT_EQ(image.height, static_cast<uint32_t>(*height));
        return image;
    }

    // Paints through the view's own drawing code into a bitmap the size of its picture area. When
    // keep is given, the caller owns the bitmap it receives and has to delete it.
    Drawing Draw(const ScreenImage& image, HBITMAP* keep = nullptr)
    {
        RECT rect;
        GetCaptureImageRect(view_, &rect, false, nullptr);
        return DrawInto(view_, rect, [&](HDC dc) { DrawCaptureView(view_, image, dc, rect); }, keep);
    }

    // Saves the view's drawing as a BMP file beside the test executables,
    // with what a standard reader must find in it: the size, then a few
    // pixels "x y r g b".
    void SaveForReaders(const std::string& name, const Drawing& drawing, HBITMAP bitmap)
    {
        const std::string path = TestExecutableFolder() + "capture_" + name + ".bmp";
        ASSERT_TRUE(SaveBitmapAsBmp(bitmap, path.c_str()));
        std::ofstream expect(path + ".expect");
        expect << drawing.width << " " << drawing.height << "\n";
        // Three corners and one inner point. The point 37, 101 lies inside the smallest screen,
        // 320 x 240, and a picture that is mirrored or upside down would move the colours read
        // there.
        for (const POINT p : {POINT{0, 0}, POINT{drawing.width - 1, 0}, POINT{37, 101}, POINT{drawing.width - 1, drawing.height - 1}}) {
            const COLORREF c = drawing.At(p.x, p.y);
            expect << p.x << " " << p.y << " " << int(GetRValue(c)) << " " << int(GetGValue(c)) << " "
                   << int(GetBValue(c)) << "\n";
        }
    }

    void SaveScreenshot(const std::string& what)
    {
        // Forces the view and its child windows to paint now; an invalidated window would
        // otherwise wait for its next WM_PAINT and the screenshot could show the old picture.
        RedrawWindow(view_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpViewMessages();
        SaveWindowScreenshot(view_, TestExecutableFolder() + "capture_view_" + what + "_" + Name() + ".bmp");
    }

    std::unique_ptr<ViewsWindow> window_;
    std::unique_ptr<ConnectedInstrument> instrument_;
    HWND view_ = nullptr;
    // Built with the fixture and therefore in place before SetUp connects. The list keeps growing
    // through a test, so tests that expect one box per step clear it before each step.
    MessageBoxRecorder boxes_;
};

TEST_P(CaptureViewTest, MonochromeDownloadShowsEveryPixel)
{
    EXPECT_EQ(WindowText(GetDlgItem(view_, kCaptureTitle)), "KZB1 Screen Capture");
    int width = 0, height = 0;
    const ScreenImage& image = Download(false, &width, &height);
    ASSERT_EQ(image.valid, 1);

    // The last command may still be on its way when the download returns; without the wait the
    // list could be read before SUSPEND,OFF has arrived.
    instrument_->sim.WaitForCommands(3);
    const std::vector<std::string> commands = instrument_->sim.Commands();
    // The exact order matters: the instrument is suspended before the screen is requested and
    // resumed after it, with nothing else sent in between.
    const std::vector<std::string> expected = {"SUSPEND,ON", "SCREEN" + GroupSuffix() + "?", "SUSPEND,OFF"};
    EXPECT_EQ(commands, expected);

    HBITMAP bitmap = nullptr;
    const Drawing drawing = Draw(image, &bitmap);
    ASSERT_EQ(drawing.width, width);
    // Mismatches are counted and checked once, since a check per pixel could print up to 512 * 272
    // = 139264 failures.
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A monochrome picture keeps only dark or not dark of the simulator's colours: dark
            // pixels have to come out black and all others white.
            const bool dark = kzbsim::ScopeScreen::IsDark(kzbsim::ScopeScreen::DefaultPixel(SimGroup(), x, y));
            wrong += drawing.At(x, y) != (dark ? RGB(0, 0, 0) : RGB(255, 255, 255));
        }
    EXPECT_EQ(wrong, 0);
    SaveForReaders("mono_" + Name(), drawing, bitmap);
    DeleteObject(bitmap);
    SaveScreenshot("mono");
}

TEST_P(CaptureViewTest, ColourDownloadShowsEveryPixelAndWritesTheFile)
{
    const std::string path = DownloadedPicturePath();
    // Removes the file of an earlier run, so that the one read below must have been written by
    // this download.
    DeleteFileA(path.c_str());
    int width = 0, height = 0;
    const ScreenImage& image = Download(true, &width, &height);
    ASSERT_EQ(image.valid, 1);
    EXPECT_TRUE(instrument_->HasCommand("SCREEN,COLOUR" + GroupSuffix() + "?"));

    // Every screen row, the top one included, in its place.
    HBITMAP bitmap = nullptr;
    const Drawing drawing = Draw(image, &bitmap);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            wrong += drawing.At(x, y) != SimColour(kzbsim::ScopeScreen::DefaultPixel(SimGroup(), x, y));
    EXPECT_EQ(wrong, 0);

    const std::vector<uint8_t> file = ReadFile(path);
    // There is no row padding to count: the screens are 320 or 512 pixels wide, which makes rows
    // of 960 or 1536 bytes, both multiples of four. For 320 x 240 the file has 54 + 230400 bytes.
    ASSERT_EQ(file.size(), 54u + 3u * width * height);
    // The picture in memory is already bottom-up in blue, green, red order, so its bytes follow
    // the headers without any conversion.
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), file.begin() + 54));
    SaveForReaders("colour_" + Name(), drawing, bitmap);
    DeleteObject(bitmap);
    SaveScreenshot("colour");
}

INSTANTIATE_TEST_SUITE_P(EachSeries, CaptureViewTest,
                         ::testing::Values(CaptureCase{1, 0}, CaptureCase{2, 0}, CaptureCase{3, 0}, CaptureCase{4, 0},
                                           CaptureCase{5, 0}, CaptureCase{6, 0}, CaptureCase{16, 0},
                                           CaptureCase{16, 1}),
                         [](const ::testing::TestParamInfo<CaptureCase>& info) {
                             // Test names have to be unique within the suite, and series 16
                             // appears twice, so its name needs the group as well.
                             std::string name = SeriesName(info.param.series);
                             if (info.param.series == 16) name += "_group" + std::to_string(info.param.screenGroup + 1);
                             return name;
                         });

// Adds nothing to the fixture. A type of its own lets the tests below be instantiated for a single
// series, while those above run for each case listed.
class CaptureOneSeries : public CaptureViewTest {};

TEST_P(CaptureOneSeries, ATransferCutShortSaysSoAndLeavesNoPicture)
{
    const std::string path = DownloadedPicturePath();
    // Ten lines, then silence.
    for (const char* command : {"SCREEN?", "SCREEN,COLOUR?"}) {
        // A good colour download comes first in both passes, because the failure of the pass
        // before has emptied the picture. It also leaves a file whose content must survive the
        // failed transfer.
        SendMessageA(view_, WM_COMMAND, kCaptureColour, 0);
        PumpViewMessages();
        ASSERT_EQ(ScreenImages[0].valid, 1);
        const std::vector<uint8_t> keptFile = ReadFile(path);

        const std::string expected = command;
        // Only the command under test gets the short reply; returning nullopt leaves the others to
        // the simulator's normal answers, so that SUSPEND still works.
        instrument_->sim.SetHandler([expected](const std::string& c) -> std::optional<std::string> {
            if (c != expected) return std::nullopt;
            std::string lines;
            // Eighty digits are 40 bytes, a full monochrome row of 320 pixels. The lines
            // themselves are therefore well formed, and the transfer fails only because 10 lines
            // come where 240 or, in colour, 960 are due.
            for (int i = 0; i < 10; ++i) lines += "#S" + std::string(80, '0') + "\r\n";
            return lines;
        });
        // The failure is found by waiting for the eleventh line in vain, so a short reply time-out
        // keeps the test quick. The longer one is put back before the checks, as an ASSERT would
        // leave the function.
        SetLanTimeout(500);
        boxes_.shown.clear();
        instrument_->sim.ClearReceived();
        SendMessageA(view_, WM_COMMAND, expected == "SCREEN?" ? kCaptureMono : kCaptureColour, 0);
        PumpViewMessages();
        SetLanTimeout(5000);
        instrument_->sim.SetHandler(nullptr);
        ASSERT_EQ(boxes_.shown.size(), 1u) << command;
        EXPECT_EQ(boxes_.shown[0].text,
                  "A communication error has occured while downloading the screenshot from the instrument");
        EXPECT_EQ(boxes_.shown[0].caption, "Communication Error");
        EXPECT_EQ(boxes_.shown[0].owner, view_) << "shown by the view, not the worker";
        // The last picture is not shown as if it were this one: the view is
        // empty, and that is all a picture of the view can export.
        EXPECT_EQ(ScreenImages[0].valid, 0) << command;
        // An empty picture is drawn as the reference, so the test does not depend on what the view
        // paints when it has nothing to show.
        EXPECT_EQ(Draw(ScreenImages[0]).Count(RGB(255, 255, 255)), Draw(ScreenImage{}).Count(RGB(255, 255, 255)))
            << command;
        // Compared inside EXPECT_TRUE, so that a mismatch does not print two whole pictures byte
        // by byte.
        EXPECT_TRUE(ReadFile(path) == keptFile) << "no file written";
        // The instrument has to be resumed after a failed transfer too; otherwise it would stay
        // suspended after the error box.
        EXPECT_TRUE(instrument_->Received("SUSPEND,OFF"));
    }
}

// A colour picture whose file cannot be written says which file, and why
// when its path is refused; no picture is left on show.
TEST_P(CaptureOneSeries, APictureFileThatCannotBeWrittenSaysSo)
{
    char saved[MAX_PATH] = "";
    // A length of 0 means that TMP was not set; the variable is then removed again after each case
    // instead of being set to an empty text.
    const DWORD savedLength = GetEnvironmentVariableA("TMP", saved, sizeof saved);
    // A folder of the picture's name, where no file can be written.
    const std::string blocked = MakeTempFolder("dlcapblocked");
    // A temporary folder with no room left for the picture's name.
    std::string tooLong = MakeTempFolder("dlcaplong");
    while (tooLong.size() < 255) tooLong += "x";
    // The folder now has 256 characters, and the nine of dlcap.bmp make 265, more than MAX_PATH,
    // which is 260. The folder alone still fits, so it is the full path that gets refused.
    tooLong += "\\";
    const struct {
        const char* what;
        std::string folder;
        std::string named;
    } cases[] = {
        {"a folder in the way", blocked, blocked + "dlcap.bmp"},
        {"the path too long", tooLong, tooLong + "dlcap.bmp (the path is too long)"},
    };
    // A directory that already bears the picture's name makes creating the file fail, although the
    // path itself is valid.
    ASSERT_TRUE(CreateDirectoryA((blocked + "dlcap.bmp").c_str(), nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes_.shown.clear();
        SetEnvironmentVariableA("TMP", c.folder.c_str());
        SendMessageA(view_, WM_COMMAND, kCaptureColour, 0);
        PumpViewMessages();
        // Restored before the checks, because a failing ASSERT returns at once and would leave
        // later tests with a TMP folder where no picture can be written.
        SetEnvironmentVariableA("TMP", savedLength ? saved : nullptr);
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].text, "The screenshot could not be written to the file:\n" + c.named);
        EXPECT_EQ(boxes_.shown[0].caption, "Error");
        EXPECT_EQ(ScreenImages[0].valid, 0);
    }
    RemoveDirectoryA((blocked + "dlcap.bmp").c_str());
}

// A link that will not open is said at once, as it is, and nothing of an
// earlier picture stays on show.
TEST_P(CaptureOneSeries, ALinkThatWillNotOpenSaysSoAtOnce)
{
    InstrumentSlot& slot = InstrumentSlots[0];
    // A copy, not a reference: each case damages the global slot, and this is what it is rebuilt
    // from.
    const InstrumentSlot reachable = slot;
    const std::vector<UnopenableLink> cases = UnopenableLinks(slot);
    SetLanTimeout(500);
    for (const auto& c : cases) {
        for (int button : {kCaptureMono, kCaptureColour}) {
            SCOPED_TRACE(std::string(c.what) + (button == kCaptureMono ? ", monochrome" : ", colour"));
            // The link is repaired first so that a good download can put a picture on show. Only
            // then is it broken, and the check for an invalid picture proves that the old one was
            // taken away.
            slot = reachable;
            SendMessageA(view_, WM_COMMAND, kCaptureMono, 0);
            PumpViewMessages();
            ASSERT_EQ(ScreenImages[0].valid, 1);
            c.breakIt();
            boxes_.shown.clear();
            SendMessageA(view_, WM_COMMAND, button, 0);
            PumpViewMessages();
            ASSERT_EQ(boxes_.shown.size(), 1u);
            EXPECT_EQ(boxes_.shown[0].text, c.message);
            EXPECT_EQ(boxes_.shown[0].caption, "Communication Error");
            EXPECT_EQ(ScreenImages[0].valid, 0);
        }
    }
    SetLanTimeout(5000);
    // The last case leaves the slot broken; the instrument that TearDown destroys should find its
    // own link settings again.
    slot = reachable;
}

// Esc in the progress window ends a download at its next line: the
// instrument sends a line every 100 ms, 24 s for the whole screen.
TEST_P(CaptureOneSeries, CancelEndsADownloadAtItsNextLine)
{
    instrument_->sim.SetFault(kzbsim::Fault::Chatter, 100, "#S" + std::string(80, '0') + "\r\n");
    // The button's SendMessage below does not return until the download has ended, so the
    // cancelling has to come from another thread.
    std::thread operatorHand([] {
        HWND dialog = nullptr;
        const DWORD start = GetTickCount();
        // Gives up after 20 s, so that a dialog that never appears fails the checks instead of
        // hanging the join. The unsigned subtraction stays right when the tick count wraps.
        while (!dialog && GetTickCount() - start < 20000) {
            dialog = FindOwnWindow("#32770", "Download");
            Sleep(50);
        }
        Sleep(1500);  // the worker starts a second after the dialog, then a few lines come
        // Posted, not sent: the message waits in the queue of the dialog's thread, and this thread
        // can finish without an answer.
        if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessageA(view_, WM_COMMAND, kCaptureMono, 0);
    operatorHand.join();
    PumpViewMessages();
    instrument_->sim.SetFault(kzbsim::Fault::None);
    EXPECT_TRUE(boxes_.shown.empty()) << "a cancelled download is no failure";
    EXPECT_EQ(ScreenImages[0].valid, 0);
    EXPECT_TRUE(instrument_->Received("SUSPEND,OFF"));
}

// An instrument silent after the connection: the download ends at the
// first line that does not come (a short reply time-out here) and says so.
TEST_P(CaptureOneSeries, ASilentInstrumentIsGivenUpAtTheFirstLine)
{
    instrument_->sim.SetFault(kzbsim::Fault::Silent);
    SetLanTimeout(500);
    for (bool colour : {false, true}) {
        boxes_.shown.clear();
        SendMessageA(view_, WM_COMMAND, colour ? kCaptureColour : kCaptureMono, 0);
        PumpViewMessages();
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].caption, "Communication Error");
        EXPECT_EQ(ScreenImages[0].valid, 0);
    }
    SetLanTimeout(5000);
    // One request for each of the two downloads: silence is not answered by asking again.
    EXPECT_EQ(instrument_->CountCommand("SCREEN?"), 1);
    EXPECT_EQ(instrument_->CountCommand("SCREEN,COLOUR?"), 1);
    instrument_->sim.SetFault(kzbsim::Fault::None);
}

// The program closing while the worker awaits a line: the progress dialog
// goes without its report and waits only briefly for the worker. The capture
// then leaves to the worker what it still uses (the link, the instrument,
// its download), and the worker ends the capture once its lines came.
TEST_P(CaptureOneSeries, ADialogThatGoesWhileTheWorkerWaitsLeavesItWhatItUses)
{
    HANDLE worker = nullptr;
    // Wraps the normal thread start to obtain a second handle to the worker. The handle returned
    // belongs to the progress code, which may close it, while the test still has to wait for the
    // thread after the dialog is gone.
    SetProgressThreadStarter([&](ProgressThreadProc procedure, void* job) -> HANDLE {
        HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, procedure, job, 0, nullptr));
        if (thread)
            DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &worker, 0, FALSE, DUPLICATE_SAME_ACCESS);
        return thread;
    });
    // Makes the dialog stop waiting for the worker almost at once, while the long reply time-out
    // below keeps the worker waiting for its line instead of failing by itself.
    SetProgressThreadWait(50);
    SetLanTimeout(30000);
    // A slow instrument: the picture comes only once the test lets it.
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    instrument_->sim.SetHandler([release](const std::string& c) -> std::optional<std::string> {
        if (c == "SCREEN?") WaitForSingleObject(release, 60000);
        return std::nullopt;
    });
    // Undoes everything on each way out, a failed ASSERT included. The order counts: the event is
    // set first so that no handler stays blocked, the handler goes next, and only then is the
    // event it waits on closed.
    struct Restore {
        ConnectedInstrument& instrument;
        HANDLE release;
        ~Restore()
        {
            SetEvent(release);
            instrument.sim.SetHandler(nullptr);
            CloseHandle(release);
            SetLanTimeout(5000);
            SetProgressThreadWait(0);
            SetProgressThreadStarter({});
        }
    } restore{*instrument_, release};
    // A separate window owns the dialog, so that closing it plays the end of the program without
    // destroying the fixture's own windows.
    HWND owner = CreateWindowExA(0, "STATIC", "closing", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    // CaptureScreen blocks this thread, so another one closes the owner. It does so only after the
    // instrument has received SCREEN?, when the worker is sure to be waiting for the held reply.
    std::thread closing([&] {
        if (instrument_->Received("SCREEN?")) PostMessageA(owner, WM_CLOSE, 0, 0);
    });
    const ScreenCaptureRun run = CaptureScreen(0, false, owner);
    closing.join();
    const InstrumentSlot& slot = InstrumentSlots[0];
    EXPECT_EQ(run, ScreenCaptureRun::Ran);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_TRUE(slot.linkOpen) << "the link was closed under the worker";
    EXPECT_TRUE(IsSlotBusy(0)) << "the instrument was let go while the worker uses it";
    EXPECT_EQ(ScreenImages[0].valid, 0);

    // Lets the simulator answer. From here on the worker alone can finish the capture, and the
    // link and the slot may be checked as closed and free only after its thread has ended.
    SetEvent(release);
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(WaitForSingleObject(worker, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(worker);
    EXPECT_TRUE(instrument_->Received("SUSPEND,OFF"));
    EXPECT_FALSE(slot.linkOpen);
    EXPECT_FALSE(IsSlotBusy(0));
    EXPECT_EQ(ScreenImages[0].valid, 0) << "a capture given up shows no picture";
}

TEST_P(CaptureOneSeries, EachInstrumentShowsItsOwnColourPicture)
{
    ConnectedInstrument second(SeriesKzb65, 1, window_->Main());
    ASSERT_TRUE(second.Connected());
    // Ignores group and row: the left 100 columns are code 0x30, pure red, and the rest 0x0C, pure
    // green. The colours read back below thus tell which instrument a picture came from.
    second.sim.Screens().SetPixelSource([](int, int x, int) { return x < 100 ? 0x30 : 0x0C; });

    SendMessageA(view_, WM_COMMAND, kCaptureColour, 0);
    // The view downloads from the current slot, so switching the index between two presses of the
    // same button fills a second picture without touching the first.
    CurrentSlotIndex = 1;
    SendMessageA(view_, WM_COMMAND, kCaptureColour, 0);
    CurrentSlotIndex = 0;
    PumpViewMessages();
    ASSERT_EQ(ScreenImages[0].valid, 1);
    ASSERT_EQ(ScreenImages[1].valid, 1);

    const Drawing first = Draw(ScreenImages[0]);
    EXPECT_EQ(first.At(5, 0), SimColour(kzbsim::ScopeScreen::DefaultPixel(1, 5, 0)));
    EXPECT_EQ(first.At(300, 200), SimColour(kzbsim::ScopeScreen::DefaultPixel(1, 300, 200)));
    const Drawing other = Draw(ScreenImages[1]);
    EXPECT_EQ(other.At(5, 0), RGB(255, 0, 0));
    EXPECT_EQ(other.At(300, 200), RGB(0, 255, 0));
    // SetUp clears only the picture of slot 0, so this one would otherwise stay for later tests.
    ScreenImages[1] = ScreenImage{};
}

TEST_P(CaptureOneSeries, DownloadReportsOneStepPerLine)
{
    ActiveTestWindow progress;  // stands in for the progress dialog
    InstrumentSlot& slot = InstrumentSlots[0];
    // The download functions expect an open link and do not open one themselves; here no view does
    // it for them.
    ASSERT_EQ(ControlLink(LinkOpen, slot), 0);
    for (bool colour : {false, true}) {
        // Called directly on this thread, with a plain window as the receiver of the progress
        // messages. They are posted, so they wait in its queue until the loop below collects them.
        ScreenDownload download{&slot, GetParam().series == SeriesKzb64 ? SimGroup() : 0, colour, progress.Handle(), {}};
        ASSERT_TRUE(colour ? DownloadScreenColour(download) : DownloadScreenMono(download));
        int total = -1, steps = 0;
        std::vector<int> reports;
        MSG msg;
        while (PeekMessageA(&msg, progress.Handle(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
            // 10003 carries the number of lines in its lParam and 10004 stands for one finished
            // line. Everything but the steps is kept in order, to show that 10002 and the total
            // are each sent once.
            if (LOWORD(msg.wParam) == 10003) total = static_cast<int>(msg.lParam);
            steps += LOWORD(msg.wParam) == 10004;
            if (LOWORD(msg.wParam) != 10004) reports.push_back(LOWORD(msg.wParam));
        }
        // A monochrome row is one line, a colour row four lines of 80 pixels. For the 320 x 240
        // screen used here that makes 240 and 960 steps.
        const int lines = static_cast<int>(download.image.height) * (colour ? 4 : 1);
        EXPECT_EQ(total, lines);
        EXPECT_EQ(steps, lines);
        // The progress shows as a percentage.
        EXPECT_EQ(reports, (std::vector<int>{10002, 10003})) << colour;
    }
    ControlLink(LinkClose, slot);
}

INSTANTIATE_TEST_SUITE_P(Kzb68, CaptureOneSeries, ::testing::Values(CaptureCase{5, 0}),
                         [](const ::testing::TestParamInfo<CaptureCase>&) { return std::string("kzb68"); });

// A transfer that fails part-way tells the instrument to give up the rest of
// the picture, and lets what was still coming go by, whether the picture is
// monochrome or in colour: the reply read next is the instrument's answer,
// not picture lines.
class ScreenTransferOverEachLink : public ::testing::TestWithParam<bool> {};

TEST_P(ScreenTransferOverEachLink, AFailedTransferTellsTheInstrumentToStop)
{
    const bool overCom = GetParam();
    // The serial variant needs a linked pair of ports, one for the program and one for the
    // simulator; without it the test is skipped, not failed.
    if (overCom && ProgramComPort(TestGroup::Views).empty()) GTEST_SKIP() << "no COM port pair";
    const std::string line = "#S" + std::string(80, '0') + "\r\n";
    for (const char* command : {"SCREEN?", "SCREEN,COLOUR?"}) {
        kzbsim::Instrument sim(SeriesKzb68);
        // Gives value 1 a known content. Reading it back after the failed transfer shows whether
        // the link is in step again.
        sim.SetInt(1, 6);
        const std::string expected = command;
        sim.SetHandler([&](const std::string& c) -> std::optional<std::string> {
            if (c != expected) return std::nullopt;
            // Ten lines, one cut short, and the rest of the picture after it.
            std::string lines;
            for (int i = 0; i < 10; ++i) lines += line;
            // The eleventh line carries no data and cannot be decoded, so the transfer fails while
            // 30 good lines are still to come. Those are the ones that must not be taken for the
            // next reply.
            lines += "#S\r\n";
            for (int i = 0; i < 30; ++i) lines += line;
            return lines;
        });
        // The slot is filled by hand because the fixture is not used here. Both handles get their
        // closed values first, as only one of them is opened, depending on the interface.
        InstrumentSlot& slot = InstrumentSlots[0];
        slot = InstrumentSlot{};
        slot.tcpSocket = kClosedSocket;
        slot.serialPort = INVALID_HANDLE_VALUE;
        slot.seriesCode = SeriesKzb68;
        slot.connected = 1;
        if (overCom) {
            ASSERT_TRUE(sim.OpenSerial(InstrumentComPort(TestGroup::Views)));
            slot.interfaceType = InterfaceSerial;
            slot.baudRate = 19200;
            CopyBounded(slot.comPort, ProgramComPort(TestGroup::Views).c_str());
        } else {
            const std::string ip = NextViewsAddress();
            ASSERT_TRUE(sim.ListenTcp(ip));
            slot.interfaceType = InterfaceLan;
            CopyBounded(slot.ipAddress, ip.c_str());
        }
        ASSERT_EQ(ControlLink(LinkOpen, slot), 0);
        const bool colour = expected == "SCREEN,COLOUR?";
        ScreenDownload download{&slot, 0, colour, nullptr, {}};
        EXPECT_FALSE(colour ? DownloadScreenColour(download) : DownloadScreenMono(download)) << command;
        char reply[128] = "";
        // Had picture lines been left in the link, this read would return one of them, beginning
        // with #S, instead of the 6.
        ReadConfigValue(1, reply, sizeof reply, slot);
        EXPECT_STREQ(reply, "6") << command;
        ControlLink(LinkClose, slot);
        const std::string received = sim.Received();
        const size_t asked = received.find(command);
        ASSERT_NE(asked, std::string::npos) << command;
        // The search runs on from the request, so both control bytes must have been sent after it,
        // and the second one after the first.
        const size_t stop = received.find("\x14\n", asked);
        ASSERT_NE(stop, std::string::npos) << command;
        EXPECT_NE(received.find("\x19\n", stop), std::string::npos) << command;
        // The simulator of this pass is about to be destroyed, and the next pass or test must not
        // find a slot that still claims to be connected to it.
        slot = InstrumentSlot{};
        slot.tcpSocket = kClosedSocket;
        slot.serialPort = INVALID_HANDLE_VALUE;
    }
}

INSTANTIATE_TEST_SUITE_P(Links, ScreenTransferOverEachLink, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Com" : "Lan");
                         });

// The export buttons do no work in the view: each posts a command to the main window. The test
// takes the messages out of the queue itself, before the main window can act on them, and checks
// their order.
TEST(CaptureViewButtons, ExportsGoToTheMainWindow)
{
    ViewsWindow window;
    std::vector<int> posted;
    for (int button : {kCaptureSaveBitmap, kCaptureClipboard, kCaptureWord})
        SendMessageA(GetCaptureWindow(), WM_COMMAND, button, 0);
    MSG msg;
    while (PeekMessageA(&msg, window.Main(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) posted.push_back(LOWORD(msg.wParam));
    EXPECT_EQ(posted, (std::vector<int>{32778, 32779, 119}));
}

// Slots count from 0 and titles from 1, so slot 2 is shown as KZB3.
TEST(CaptureViewButtons, TitleNamesTheInstrument)
{
    ViewsWindow window;
    SetCaptureTitle(GetCaptureWindow(), 2);
    EXPECT_EQ(WindowText(GetDlgItem(GetCaptureWindow(), kCaptureTitle)), "KZB3 Screen Capture");
}

}  // namespace
