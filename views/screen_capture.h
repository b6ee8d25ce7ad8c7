#pragma once
// Screenshots of the instruments' screens: the picture kept per instrument,
// the line formats of the monochrome and colour transfers, and the download
// itself, which runs on a worker thread between "SUSPEND,ON" and
// "SUSPEND,OFF".
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "link/slots.h"

struct ScreenImage {
    // Monochrome: 1 bit per pixel, rows top-down of width / 8 bytes, bit 7
    // the leftmost pixel, 0 = dark. Colour: 24-bit pixels (blue, green, red)
    // in rows of 3 x width bytes, bottom row first.
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t valid = 0;
    uint8_t isColour = 0;
};

// The last picture of each instrument slot.
extern ScreenImage ScreenImages[kSlotCount];

// The screen of a connected instrument: 512 x 272 pixels for the KZB61,
// KZB800 and dual-screen series, else 320 x 240; 0 x 0 when not connected.
void GetScreenGeometry(const InstrumentSlot& slot, uint32_t* width, uint32_t* height);

// One monochrome line into one image row of bytesPerRow bytes: after two
// characters, a pair of hexadecimal digits per byte, each byte bit-reversed
// and inverted. False when the line is too short.
bool DecodeMonoLine(const char* line, uint32_t bytesPerRow, uint8_t* row);
// The blue, green and red of one colour character: bits 5-4 red, 3-2 green,
// 1-0 blue, levels 0, 64, 128, 255.
void DecodeColourCharacter(char c, uint8_t* bgr);
// The characters of screen row y (top row 0) into the bottom-up picture.
void DecodeColourRow(const char* characters, uint32_t y, ScreenImage& image);

// The commands that start a transfer; screenGroup 1 or 2 on the dual-screen
// series, 0 on the others.
std::string ScreenCommand(bool colour, int screenGroup);

// The path of "dlcap.bmp" in the temporary folder; empty when it would not
// fit in a path, and then a non-null refusal says which file and why
// (TempFilePath, base/disk_file.h).
std::string DownloadedPicturePath(std::string* refusal = nullptr);

// One download: the worker fills image on the slot's open link and reports
// its progress to report (when set) as the progress dialog's messages.
struct ScreenDownload {
    InstrumentSlot* slot;
    int screenGroup;
    bool colour;
    HWND report;
    ScreenImage image;
    std::atomic<bool> cancel{false};  // set from the progress window: stop at the next line
    bool fileNotWritten = false;      // the colour picture's file could not be written
};
// False when a line did not come or was short, or the download was
// cancelled: the instrument is then sent its recovery bytes and the input
// drained, so that the rest of the picture is not taken for the replies
// that follow. A colour picture
// is also written to DownloadedPicturePath(); failing that fails the
// download and sets fileNotWritten. The image is valid only on success.
bool DownloadScreenMono(ScreenDownload& job);
bool DownloadScreenColour(ScreenDownload& job);

// The whole capture of a slot's screen, on the calling (user-interface)
// thread: the slot held for it (SlotJob), wait cursor, link, "SUSPEND,ON",
// the download as the job of the progress dialog (modal over view; Esc
// there cancels it), "SUSPEND,OFF", the link closed. The slot's picture is
// replaced by the download's, which is valid only when the download
// succeeded, so that a failed one leaves no picture that looks current. The
// worker posts WM_COMMAND kScreenDownloadFailed to view when the transfer
// failed (lParam kScreenFileNotWritten when it was the file); a cancelled
// download posts nothing. Busy when another job holds the slot and NoLink
// when the link would not open (nothing is sent; the picture is cleared all
// the same), NoDialog when the progress dialog could not be run. A dialog
// that went while its worker still awaited a line (the program closing)
// leaves the worker what it uses: the worker then ends the capture on the
// instrument and lets the slot go once it ends, and the picture is cleared.
constexpr int kScreenDownloadFailed = 114;
constexpr LPARAM kScreenFileNotWritten = 1;
enum class ScreenCaptureRun { Ran, Busy, NoLink, NoDialog };
ScreenCaptureRun CaptureScreen(int slotIndex, bool colour, HWND view);
