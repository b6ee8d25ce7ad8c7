#pragma once
// What the simulated instrument shows: its oscilloscope traces and the
// picture on its screen, and the commands that fetch them.
//
// Oscilloscope: "SCOPE#,<phase>,<quantity>?" (phase PHASE1, PHASE2, PHASE3
// or NEUTR, quantity VOLT or CURR; the dual-screen series adds "G2" to the
// quantity for its second screen group) answers one line of 252
// comma-separated integers: the trace's range code, an info word and 250
// samples (full scale of the range is 32768). "HOLD#,ON/OFF", "hold,on/off"
// and "*TRG" are taken silently.
//
// Screen: 512 x 272 pixels on the KZB61, KZB800 and dual-screen series,
// 320 x 240 on the others. "SCREEN?" (dual-screen: "SCREEN,GROUP1?" /
// "SCREEN,GROUP2?") answers one line per screen row, top row first: two
// characters, then width / 8 pairs of hexadecimal digits, one byte per eight
// pixels, the leftmost pixel in bit 0 and 1 = dark.
// "SCREEN,COLOUR?" (dual-screen: "SCREEN,COLOUR,GROUP1?" / "...GROUP2?")
// answers four lines per screen row, top row first: two characters, then
// width / 4 characters, one per pixel, whose bits 5-4, 3-2 and 1-0 give the
// red, green and blue levels (0 to 3); the characters are 0x40 + that code.
// "SUSPEND,ON/OFF" are taken silently (the instrument keeps its screen).
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kzbsim {

class ScopeScreen {
public:
    struct Trace {
        int rangeCode = 0;  // as sent: the program keeps its low 5 bits
        int info = 0;
        std::vector<int> samples;  // 250 are sent; fewer are padded with 0
    };
    // Trace index: quantity x 4 + phase - 1 (0-3 voltage of phases 1, 2, 3
    // and neutral, 4-7 current); group 1 or 2.
    static constexpr int kTraceCount = 8;
    static constexpr int kSampleCount = 250;

    ScopeScreen();
    void SetTrace(int group, int index, const Trace& trace);
    Trace GetTrace(int group, int index) const;
    // The default traces: sine waves of 2.5 periods, phases 120 degrees
    // apart, each trace at its own amplitude, voltage range code 3 and
    // current range code 4.
    static Trace DefaultTrace(int group, int index);

    // The colour code (0 to 63, red in bits 5-4) of the pixel at x, y of
    // the screen of a group; a monochrome screenshot shows a pixel dark when
    // its code is below 32.
    using PixelSource = std::function<int(int group, int x, int y)>;
    void SetPixelSource(PixelSource source);
    static int DefaultPixel(int group, int x, int y);
    static bool IsDark(int code) { return code < 32; }
    static void ScreenSize(int seriesCode, int* width, int* height);

    // The reply to a command (lower case, without line end) of an instrument
    // of the series, or nothing when the command is not one of these.
    std::optional<std::string> Reply(const std::string& lower, int seriesCode) const;

private:
    std::string ScopeReply(int group, int index) const;
    std::string MonoScreen(int group, int seriesCode) const;
    std::string ColourScreen(int group, int seriesCode) const;

    mutable std::mutex lock_;
    Trace traces_[2][kTraceCount];
    PixelSource pixels_;
};

}  // namespace kzbsim
