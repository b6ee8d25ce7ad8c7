// The simulated instrument's oscilloscope traces and screen pictures.
#include "kzbsim/scope_screen.h"

#include <cmath>
#include <cstdio>

namespace kzbsim {

namespace {

const char* const kLineEnd = "\r\n";
constexpr double kPi = 3.14159265358979323846;
// Every screen line starts with two characters that the program skips.
const char* const kScreenLinePrefix = "#S";

// The position of a word is the phase part of the trace index, so reordering the words would
// answer with another trace.
const char* const kPhaseWords[4] = {"phase1", "phase2", "phase3", "neutr"};
const char* const kQuantityWords[2] = {"volt", "curr"};

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The trace index and group of a scope query, or -1.
int ScopeTraceIndex(const std::string& lower, bool dualScreen, int* group)
{
    // The whole text must match and must already be lower case: "scope#,phase2,curr?" has quantity
    // 1 and phase 1 and gives 1 * 4 + 1 = 5.
    for (int quantity = 0; quantity < 2; ++quantity) {
        for (int phase = 0; phase < 4; ++phase) {
            const std::string base = std::string("scope#,") + kPhaseWords[phase] + "," + kQuantityWords[quantity];
            if (lower == base + "?") {
                *group = 1;
                return quantity * 4 + phase;
            }
            // On a single-screen series the g2 form matches nothing and ends in -1, with the
            // caller's group left as it was.
            if (dualScreen && lower == base + "g2?") {
                *group = 2;
                return quantity * 4 + phase;
            }
        }
    }
    return -1;
}

}  // namespace

ScopeScreen::ScopeScreen()
{
    for (int group = 1; group <= 2; ++group)
        for (int index = 0; index < kTraceCount; ++index) traces_[group - 1][index] = DefaultTrace(group, index);
}

ScopeScreen::Trace ScopeScreen::DefaultTrace(int group, int index)
{
    Trace trace;
    const bool current = index >= 4;
    const int phase = index % 4;
    trace.rangeCode = current ? 4 : 3;
    trace.info = 0;
    // The largest peak is the neutral voltage of group 2, 14000 + 9000 + 1000 = 24000, which stays
    // below the full scale of 32768.
    const double amplitude = (current ? 9000.0 : 14000.0) + 3000.0 * phase + 1000.0 * (group - 1);
    // Phase 3, the neutral, is shifted by a whole turn and so runs in step with phase 0; currents
    // lag their voltages by 0.5 rad.
    const double shift = phase * 2.0 * kPi / 3.0 + (current ? 0.5 : 0.0);
    for (int i = 0; i < kSampleCount; ++i) {
        const double angle = 2.0 * kPi * 2.5 * i / kSampleCount - shift;
        trace.samples.push_back(static_cast<int>(std::lround(amplitude * std::sin(angle))));
    }
    return trace;
}

void ScopeScreen::SetTrace(int group, int index, const Trace& trace)
{
    // A group or index out of range is ignored silently. The lock is not needed for this test,
    // which reads only the arguments.
    if (group < 1 || group > 2 || index < 0 || index >= kTraceCount) return;
    std::lock_guard<std::mutex> guard(lock_);
    traces_[group - 1][index] = trace;
}

ScopeScreen::Trace ScopeScreen::GetTrace(int group, int index) const
{
    // An empty trace comes back for a bad group or index; ScopeReply would turn it into range code
    // 0, info 0 and 250 zeros.
    if (group < 1 || group > 2 || index < 0 || index >= kTraceCount) return {};
    std::lock_guard<std::mutex> guard(lock_);
    return traces_[group - 1][index];
}

// An empty function brings the DefaultPixel picture back.
void ScopeScreen::SetPixelSource(PixelSource source)
{
    std::lock_guard<std::mutex> guard(lock_);
    pixels_ = std::move(source);
}

// Coloured blocks of 32 x 16 pixels that walk through all 64 codes, a
// different walk on the second screen group.
int ScopeScreen::DefaultPixel(int group, int x, int y)
{
    // For x = 100, y = 40 in group 1 this gives 3 + 2 * 5 = 13, and 24 in group 2. The mask wraps
    // larger sums back into 0 to 63.
    return (x / 32 + (y / 16) * 5 + (group - 1) * 11) & 63;
}

void ScopeScreen::ScreenSize(int seriesCode, int* width, int* height)
{
    const bool wide = seriesCode == 1 || seriesCode == 6 || seriesCode == 16;
    *width = wide ? 512 : 320;
    *height = wide ? 272 : 240;
}

std::string ScopeScreen::ScopeReply(int group, int index) const
{
    // Works on a copy taken under the lock, so a SetTrace during the formatting cannot mix two
    // traces in one reply.
    Trace trace = GetTrace(group, index);
    std::string line = std::to_string(trace.rangeCode) + "," + std::to_string(trace.info);
    // The count sent is fixed: missing samples become 0 and those beyond 250 are dropped.
    for (int i = 0; i < kSampleCount; ++i)
        line += "," + std::to_string(i < static_cast<int>(trace.samples.size()) ? trace.samples[i] : 0);
    return line + kLineEnd;
}

std::string ScopeScreen::MonoScreen(int group, int seriesCode) const
{
    int width, height;
    ScreenSize(seriesCode, &width, &height);
    PixelSource source;
    {
        // Only the copy is made under the lock. The source is called without it, so a source that
        // itself calls GetTrace or SetPixelSource does not deadlock on the non-recursive mutex.
        std::lock_guard<std::mutex> guard(lock_);
        source = pixels_;
    }
    std::string text;
    char digits[3];
    for (int y = 0; y < height; ++y) {
        text += kScreenLinePrefix;
        // Both widths are multiples of 8, so no byte is left partly filled: 512 pixels give 64
        // pairs of digits, 320 give 40.
        for (int x0 = 0; x0 < width; x0 += 8) {
            unsigned byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int code = source ? source(group, x0 + bit, y) : DefaultPixel(group, x0 + bit, y);
                // With only the first and fourth pixel of the eight dark, bits 0 and 3 are set and
                // "09" is sent.
                if (IsDark(code)) byte |= 1u << bit;
            }
            std::snprintf(digits, sizeof digits, "%02X", byte);
            text += digits;
        }
        text += kLineEnd;
    }
    return text;
}

std::string ScopeScreen::ColourScreen(int group, int seriesCode) const
{
    int width, height;
    ScreenSize(seriesCode, &width, &height);
    PixelSource source;
    {
        std::lock_guard<std::mutex> guard(lock_);
        source = pixels_;
    }
    // A line carries 128 pixels of a 512-pixel row or 80 of a 320-pixel one; x runs on from one
    // part to the next.
    const int quarter = width / 4;
    std::string text;
    for (int y = 0; y < height; ++y) {
        for (int part = 0; part < 4; ++part) {
            text += kScreenLinePrefix;
            for (int x = part * quarter; x < (part + 1) * quarter; ++x) {
                // The mask keeps the character within 0x40 to 0x7F whatever the source returns, so
                // pixel data can never look like a line end.
                const int code = (source ? source(group, x, y) : DefaultPixel(group, x, y)) & 63;
                text += static_cast<char>(0x40 + code);
            }
            text += kLineEnd;
        }
    }
    return text;
}

std::optional<std::string> ScopeScreen::Reply(const std::string& lower, int seriesCode) const
{
    const bool dualScreen = seriesCode == 16;
    int group = 1;
    const int index = ScopeTraceIndex(lower, dualScreen, &group);
    if (index >= 0) return ScopeReply(group, index);
    if (StartsWith(lower, "screen")) {
        const bool colour = StartsWith(lower, "screen,colour");
        // Cuts off "screen,colour" (13 characters) or "screen" (6), so that both kinds share the
        // tests below: "screen,colour,group2?" leaves ",group2?".
        const std::string rest = lower.substr(colour ? 13 : 6);
        // Each series knows only its own form: a plain "?" on the dual-screen series, or a group
        // on another, falls through to no reply.
        if (!dualScreen && rest == "?") return colour ? ColourScreen(1, seriesCode) : MonoScreen(1, seriesCode);
        if (dualScreen && (rest == ",group1?" || rest == ",group2?")) {
            group = rest == ",group1?" ? 1 : 2;
            return colour ? ColourScreen(group, seriesCode) : MonoScreen(group, seriesCode);
        }
    }
    return std::nullopt;
}

}  // namespace kzbsim
