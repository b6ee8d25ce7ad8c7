// The views' trace colours, measuring ranges and input setting names.
#include "views/view_legend.h"

#include "link/slots.h"

namespace {

struct MeasuringRange {
    double value;
    const char* name;
};
// The position of an entry is its range index, so the order must stay: FirstRangeIndex returns
// positions in these tables. An entry missing at the end would still compile, with a null name.
constexpr MeasuringRange kVoltageRanges[kVoltageRangeCount] = {
    {0.3, "300mV"}, {1, "1V"}, {3, "3V"}, {10, "10V"}, {30, "30V"}, {100, "100V"}, {300, "300V"}, {1000, "1kV"},
    {3000, "3kV"}};
constexpr MeasuringRange kCurrentRanges[kCurrentRangeCount] = {
    {0.003, "3mA"}, {0.01, "10mA"}, {0.03, "30mA"}, {0.1, "100mA"}, {0.3, "300mA"}, {1, "1A"},
    {3, "3A"},      {10, "10A"},    {30, "30A"},    {100, "100A"},  {300, "300A"},  {1000, "1kA"}};
const char* const kCouplingNames[] = {"ac + dc", "ac", "dc"};
const char* const kBandwidthNames[] = {"Wide", "Low", "dc"};
constexpr int32_t kMixed = -1;

// Checks the index against the chosen table's own count, so index 10 is 300A for current but null
// for voltage. RangeValue and RangeName turn null into 0 and "".
const MeasuringRange* RangeAt(bool current, int32_t index)
{
    if (index < 0) return nullptr;
    if (current) return index < kCurrentRangeCount ? &kCurrentRanges[index] : nullptr;
    return index < kVoltageRangeCount ? &kVoltageRanges[index] : nullptr;
}

const char* SettingName(int32_t value, const char* const (&names)[3])
{
    // Tested before the bounds check, which would otherwise turn -1 into an empty name.
    if (value == kMixed) return "Mixed";
    return value >= 0 && value < 3 ? names[value] : "";
}

}  // namespace

double RangeValue(bool current, int32_t index)
{
    const MeasuringRange* range = RangeAt(current, index);
    return range ? range->value : 0.0;
}

const char* RangeName(bool current, int32_t index)
{
    const MeasuringRange* range = RangeAt(current, index);
    return range ? range->name : "";
}

int32_t FirstRangeIndex(bool current, uint32_t seriesCode, uint32_t currentOption)
{
    const bool kzb68 = seriesCode == SeriesKzb68;
    if (!current) return kzb68 ? 0 : 1;
    // Options 1 and 2 move the start down two entries: from 2 (30mA) to 0 (3mA) for the KZB68,
    // from 3 (100mA) to 1 (10mA) for the others.
    const int32_t first = kzb68 ? 2 : 3;
    return (currentOption == 1 || currentOption == 2) ? first - 2 : first;
}

const char* CouplingName(int32_t coupling) { return SettingName(coupling, kCouplingNames); }
const char* BandwidthName(int32_t bandwidth) { return SettingName(bandwidth, kBandwidthNames); }
