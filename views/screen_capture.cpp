// Screenshot transfers from the instruments.
#include "views/screen_capture.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "base/disk_file.h"
#include "base/numbers.h"
#include "base/progress_dialog.h"
#include "base/shared_progress_job.h"
#include "base/wait_cursor.h"
#include "link/connection.h"
#include "link/link.h"
#include "views/bmp_file.h"

ScreenImage ScreenImages[kSlotCount];

namespace {

constexpr int kLinePrefix = 2;  // characters before the picture's own
constexpr int kMonoLineSize = 257;
constexpr int kColourLineSize = 513;
constexpr uint8_t kLevels[4] = {0, 64, 128, 255};

void Report(const ScreenDownload& job, int report, LPARAM value = 0)
{
    if (job.report) PostMessageA(job.report, WM_COMMAND, report, value);
}

// What a capture and its worker share. Both hold it, and the one that lets
// go last ends the capture on the instrument and frees it: a worker that
// outlives its progress dialog (the program closing while a line is awaited)
// goes on with what it uses, and nothing of it is freed or closed under it.
struct CaptureShare : SharedProgressJob {
    ScreenDownload download;
    HWND view = nullptr;
    std::unique_ptr<SlotJob> mark;  // the instrument, held until the link is closed
};

// The capture's last words and the link closed, then the instrument free
// for other jobs.
void EndOnInstrument(CaptureShare& share)
{
    InstrumentSlot& slot = *share.download.slot;
    SendCommand("SUSPEND,OFF\n", slot);
    ControlLink(LinkClose, slot);
    share.mark.reset();
}

// The progress dialog's worker: the download, a failure posted to the view
// (its window shows the message), then the end of the dialog. When the
// capture has gone on without it, the worker ends the capture itself.
unsigned __stdcall DownloadWorker(void* parameter)
{
    CaptureShare& share = *static_cast<CaptureShare*>(static_cast<ProgressJob*>(parameter)->data);
    ScreenDownload& download = share.download;
    {
        download.report = share.progress.dialog;
        ReportProgress(&share.progress, kProgressStatus, reinterpret_cast<LPARAM>("Downloading Screenshot..."));
        // A line that does not come ends the download at once.
        GiveUpAtFirstSilence promptly;
        const bool ok = download.colour ? DownloadScreenColour(download) : DownloadScreenMono(download);
        if (!ok && !download.cancel.load() && share.view)
            PostMessageA(share.view, WM_COMMAND, kScreenDownloadFailed, download.fileNotWritten ? kScreenFileNotWritten : 0);
        ReportProgress(&share.progress, kProgressFinished);
    }
    if (share.LetGo()) {
        EndOnInstrument(share);
        delete &share;
    }
    return 0;
}

// Esc in the progress window: the download stops at its next line.
unsigned __stdcall CancelDownload(void* parameter)
{
    static_cast<CaptureShare*>(static_cast<ProgressJob*>(parameter)->data)->download.cancel = true;
    return 0;
}

// Tells the instrument to give up the transfer, and lets the rest of it go by.
void AbandonTransfer(InstrumentSlot& slot)
{
    SendCommand("\x14\n", slot);
    SendCommand("\x19\n", slot);
    DrainInput(slot, 100);
}

// The start of a transfer: the image cleared to the screen's size, the
// command, and the progress as a percentage of the lines to come. The
// number of lines.
uint32_t StartTransfer(ScreenDownload& job, bool colour)
{
    ScreenImage& image = job.image;
    image = ScreenImage{};
    GetScreenGeometry(*job.slot, &image.width, &image.height);
    image.isColour = colour ? 1 : 0;
    image.pixels.assign(colour ? 3u * image.width * image.height : image.width / 8 * image.height, 0);
    SendCommand(ScreenCommand(colour, job.screenGroup).c_str(), *job.slot);
    const uint32_t lines = colour ? 4 * image.height : image.height;
    Report(job, kProgressPercentMode);
    Report(job, kProgressTotal, static_cast<LPARAM>(lines));
    return lines;
}

}  // namespace

void GetScreenGeometry(const InstrumentSlot& slot, uint32_t* width, uint32_t* height)
{
    if (!slot.connected) {
        *width = *height = 0;
        return;
    }
    const bool wide = slot.seriesCode == SeriesKzb61 || slot.seriesCode == SeriesKzb8 || slot.seriesCode == SeriesKzb64;
    *width = wide ? 512 : 320;
    *height = wide ? 272 : 240;
}

bool DecodeMonoLine(const char* line, uint32_t bytesPerRow, uint8_t* row)
{
    if (std::strlen(line) < kLinePrefix + 2 * bytesPerRow) return false;
    for (uint32_t i = 0; i < bytesPerRow; ++i)
        row[i] = static_cast<uint8_t>(~ReverseBits8(ParseHexByte(line + kLinePrefix + 2 * i)));
    return true;
}

void DecodeColourCharacter(char c, uint8_t* bgr)
{
    const unsigned code = static_cast<unsigned char>(c);
    bgr[0] = kLevels[code & 3];
    bgr[1] = kLevels[(code >> 2) & 3];
    bgr[2] = kLevels[(code >> 4) & 3];
}

void DecodeColourRow(const char* characters, uint32_t y, ScreenImage& image)
{
    // The picture is kept bottom-up: screen row y is image row height-1-y.
    uint8_t* row = image.pixels.data() + 3u * image.width * (image.height - 1 - y);
    for (uint32_t x = 0; x < image.width; ++x) DecodeColourCharacter(characters[x], row + 3 * x);
}

std::string ScreenCommand(bool colour, int screenGroup)
{
    std::string command = colour ? "SCREEN,COLOUR" : "SCREEN";
    if (screenGroup == 1 || screenGroup == 2) command += ",GROUP" + std::to_string(screenGroup);
    return command + "?\n";
}

std::string DownloadedPicturePath(std::string* refusal) { return TempFilePath("dlcap.bmp", MAX_PATH, refusal); }

bool DownloadScreenMono(ScreenDownload& job)
{
    const uint32_t lines = StartTransfer(job, false);
    ScreenImage& image = job.image;
    const uint32_t bytesPerRow = image.width / 8;
    char line[kMonoLineSize];
    for (uint32_t r = 0; r < lines; ++r) {
        line[0] = '\0';
        if (job.cancel.load() || ReceiveReply(line, sizeof line, *job.slot) <= 0 ||
            !DecodeMonoLine(line, bytesPerRow, image.pixels.data() + r * bytesPerRow)) {
            AbandonTransfer(*job.slot);
            return false;
        }
        Report(job, kProgressStep);
    }
    image.valid = 1;
    return true;
}

bool DownloadScreenColour(ScreenDownload& job)
{
    const uint32_t lines = StartTransfer(job, true);
    ScreenImage& image = job.image;
    const uint32_t quarter = image.width / 4;
    std::string row;
    char line[kColourLineSize];
    for (uint32_t n = 0; n < lines; ++n) {
        if (job.cancel.load()) {
            AbandonTransfer(*job.slot);
            return false;
        }
        line[0] = '\0';
        if (ReceiveReply(line, sizeof line, *job.slot) <= 0 || std::strlen(line) < kLinePrefix + quarter) {
            AbandonTransfer(*job.slot);
            return false;
        }
        row.append(line + kLinePrefix, quarter);
        if (n % 4 == 3) {
            DecodeColourRow(row.c_str(), n / 4, image);
            row.clear();
        }
        Report(job, kProgressStep);
    }
    const std::string path = DownloadedPicturePath();
    if (path.empty() || !WriteBmpFile(image.pixels.data(), static_cast<int32_t>(image.width),
                                      static_cast<int32_t>(image.height),
                                      static_cast<uint32_t>(image.pixels.size()), path.c_str())) {
        job.fileNotWritten = true;
        return false;
    }
    image.valid = 1;
    return true;
}

ScreenCaptureRun CaptureScreen(int slotIndex, bool colour, HWND view)
{
    auto mark = std::make_unique<SlotJob>(slotIndex);
    if (!mark->Runs()) return ScreenCaptureRun::Busy;
    WaitCursor wait;
    InstrumentSlot& slot = InstrumentSlots[slotIndex];
    if (ControlLink(LinkOpen, slot) != 0) {
        ScreenImages[slotIndex] = ScreenImage{};
        return ScreenCaptureRun::NoLink;
    }
    SendCommand("SUSPEND,ON\n", slot);
    auto* share = new CaptureShare;
    share->download.slot = &slot;
    share->download.screenGroup = slot.seriesCode == SeriesKzb64 ? (CurrentScreenGroup == 1 ? 2 : 1) : 0;
    share->download.colour = colour;
    share->download.report = nullptr;
    share->view = view;
    share->mark = std::move(mark);
    share->progress.worker = DownloadWorker;
    share->progress.cancel = CancelDownload;
    share->progress.data = share;
    const bool ran = RunProgressJob(view, share->progress) != -1;
    if (!share->CallerLetsGo()) {
        // The worker still awaits a line: the capture is its to end, and no
        // picture of it is shown.
        ScreenImages[slotIndex] = ScreenImage{};
        return ran ? ScreenCaptureRun::Ran : ScreenCaptureRun::NoDialog;
    }
    EndOnInstrument(*share);
    ScreenImages[slotIndex] = std::move(share->download.image);
    delete share;
    return ran ? ScreenCaptureRun::Ran : ScreenCaptureRun::NoDialog;
}
