// The oscilloscope's data, ranges, summary and plot geometry.
#include "views/scope_data.h"

#include <cerrno>
#include <cstdlib>

#include "views/view_legend.h"

// Turns an instrument's text reply into numbers, and those numbers into legend values and pixels.
// ParseScopeReply fills one trace; SummariseScopeRanges reduces the selected traces of a record to
// common settings and largest range codes; LayoutScopePlot and ScopeTracePoints place the samples
// in a drawing area. The summary has to be up to date before points are computed, because the view
// scales each trace against the largest range.
ScopeDataRecord ScopeData[kSlotCount];

namespace {

// Behind an external attenuator or shunt the instrument measures millivolts.
const char* const kExternalNames[] = {"300uV", "1mV", "3mV", "10mV", "30mV", "100mV", "300mV", "1V", "3V"};

template <typename T, size_t N>
bool InTable(int32_t index, const T (&)[N])
{
    return index >= 0 && static_cast<size_t>(index) < N;
}

// The table position of a range code on an instrument.
int32_t RangeIndex(bool current, int32_t code, uint32_t seriesCode, uint32_t currentOption)
{
    // Codes count from the first table position of the instrument's series. No bound is checked
    // here: the sum goes on to RangeValue or RangeName as it is.
    return FirstRangeIndex(current, seriesCode, currentOption) + code;
}

// One phase's setting into the value common to the shown phases.
void Fold(int32_t& common, int32_t value)
{
    if (value == kScopeNone) return;
    // Mixed is final: settings 1, none, 1 give 1, a following 2 gives kScopeMixed, and a further 1
    // differs from that and leaves it mixed.
    if (common == kScopeNone)
        common = value;
    else if (common != value)
        common = kScopeMixed;
}

// Raised to the next multiple of step (kept when it is one).
int RoundUp(int value, int step)
{
    // The second modulo keeps the remainder from 0 to step - 1 for negative values too, as an area
    // smaller than its margins gives: -5 with step 8 has rest 3 and becomes 0; 435 has rest 3 and
    // becomes 440.
    const int rest = ((value % step) + step) % step;
    return rest ? value + step - rest : value;
}

}  // namespace

ScopeTracePresence PresenceOfSelection(const ScopeSelection& selection)
{
    ScopeTracePresence presence{};
    for (int entry : selection.entry) {
        if (entry < 1 || entry > 4) continue;
        if (selection.quantity != 2) presence.voltage[entry - 1] = 1;
        if (selection.quantity != 1) presence.current[entry - 1] = 1;
    }
    return presence;
}

// Numbers are stored as they are read, so a reply refused halfway leaves the trace partly
// overwritten; FetchScopePlot clears its whole record in that case.
int ParseScopeReply(const char* reply, ScopeTrace& trace)
{
    if (!reply || !*reply) return -1;
    int count = 0;
    const char* at = reply;
    while (true) {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // refuse a good number.
        errno = 0;
        const long number = std::strtol(at, &end, 10);
        if (end == at || errno == ERANGE) return -1;
        while (*end == ' ' || *end == '\r' || *end == '\n') ++end;
        // Checked before the store: at count 252 the sample index would be 250, one past the last.
        if (count >= kScopeReplyNumbers) return -1;  // a number too many
        if (count == 0)
            trace.range = static_cast<int32_t>(number) & 0x1F;
        else if (count == 1)
            trace.info = static_cast<int32_t>(number);
        else
            trace.samples[count - 2] = static_cast<int32_t>(number);
        ++count;
        if (*end == '\0') break;
        if (*end != ',') return -1;
        at = end + 1;
    }
    return count == kScopeReplyNumbers ? count : -1;
}

void SetPhasesPresent(int32_t wiring, uint8_t (&present)[4])
{
    static const uint8_t kByWiring[8][4] = {{1, 0, 0, 0}, {1, 1, 0, 1}, {1, 1, 0, 1}, {1, 1, 1, 1},
                                            {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 0}};
    const uint8_t* row = (wiring >= 0 && wiring < 8) ? kByWiring[wiring] : kByWiring[0];
    for (int p = 0; p < 4; ++p) present[p] = row[p];
}

double ScopeRangeValue(bool current, int32_t code, uint32_t seriesCode, uint32_t currentOption)
{
    return RangeValue(current, RangeIndex(current, code, seriesCode, currentOption));
}

const char* ScopeRangeName(bool current, int32_t code, uint32_t seriesCode, uint32_t currentOption, bool external)
{
    // External names are indexed by the code itself, without the series' first position: code 3 is
    // "10mV".
    if (external) return InTable(code, kExternalNames) ? kExternalNames[code] : "";
    return RangeName(current, RangeIndex(current, code, seriesCode, currentOption));
}

bool ScopeCaptureOnShow(const ScopeDataRecord& record, bool secondScreenGroup)
{
    return (record.secondScreenGroup != 0) == secondScreenGroup;
}

void SummariseScopeRanges(const ScopeSelection& selection, ScopeDataRecord& record, bool secondScreenGroup)
{
    record.maxVoltageRange = record.maxCurrentRange = kScopeNone;
    record.commonCoupling = record.commonBandwidth = kScopeNone;
    const bool onShow = ScopeCaptureOnShow(record, secondScreenGroup);
    for (int s : selection.entry) {
        if (s < 1 || s > 4) continue;
        const ScopeTrace& voltage = record.traces[s - 1];
        const ScopeTrace& current = record.traces[3 + s];
        const bool hasVoltage = onShow && s < 4 && record.fetched.Has(s - 1);
        const bool hasCurrent = onShow && record.fetched.Has(3 + s);
        // Coupling and bandwidth are the phase's, read with its voltage trace
        // and shown by its current trace too; one without the setting (the
        // neutral, a series without bandwidth) leaves it to the others.
        if (hasVoltage || hasCurrent) {
            // With both traces fetched either would do, since FetchScopePlot copies the voltage
            // trace's settings into the current trace.
            const ScopeTrace& settings = hasCurrent ? current : voltage;
            Fold(record.commonCoupling, settings.coupling);
            Fold(record.commonBandwidth, settings.bandwidth);
        }
        // Range codes are 0 to 31 and kScopeNone is -2, so the first trace found replaces it.
        if (hasVoltage && voltage.range > record.maxVoltageRange) record.maxVoltageRange = voltage.range;
        if (hasCurrent && current.range > record.maxCurrentRange) record.maxCurrentRange = current.range;
    }
}

ScopePlotLayout LayoutScopePlot(const RECT& area, int quantity)
{
    ScopePlotLayout layout{};
    // Multiples of 8 and 10 put the view's grid lines on whole pixels. An area of 714 x 564 gives
    // a height of 499 raised to 504 and a width of 524 raised to 530.
    layout.height = RoundUp(area.bottom - area.top - 65, 8);
    layout.width = RoundUp(area.right - area.left - 190, 10);
    layout.plot.left = area.left + 160;
    layout.plot.bottom = area.bottom - 25;
    layout.plot.right = layout.plot.left + layout.width;
    layout.plot.top = layout.plot.bottom - layout.height;
    if (quantity == 0) {
        // Each quantity gets half the plot with its zero line in the middle of that half, so a
        // full-scale voltage trace just reaches the line between the halves.
        layout.scaleSpan = layout.height / 4;
        layout.voltageZero = layout.plot.top + layout.height / 4;
        layout.currentZero = layout.plot.bottom - layout.height / 4;
    } else {
        layout.scaleSpan = layout.height / 2;
        layout.voltageZero = layout.currentZero = layout.plot.top + layout.height / 2;
    }
    return layout;
}

std::vector<POINT> ScopeTracePoints(const ScopeTrace& trace, const ScopePlotLayout& layout, int zero,
                                    double rangeValue, double maxRangeValue)
{
    std::vector<POINT> points;
    if (rangeValue <= 0.0 || maxRangeValue <= 0.0) return points;
    // With a span of 126, a range of 100 among a largest of 300 and a sample of 16384, the point
    // lies 126 / 2 / 3 = 21 pixels from the zero line. Positive samples are subtracted because y
    // grows downwards.
    const double scale = layout.scaleSpan / kScopeFullScale * rangeValue / maxRangeValue;
    const double dx = static_cast<double>(layout.width) / kScopeSampleCount;
    points.reserve(kScopeSampleCount);
    for (int i = 0; i < kScopeSampleCount; ++i)
        points.push_back({static_cast<LONG>(layout.plot.left + i * dx), static_cast<LONG>(zero - trace.samples[i] * scale)});
    return points;
}
