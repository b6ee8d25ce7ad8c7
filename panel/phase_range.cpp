// Which phases a wiring covers, per series and, on the dual-screen series,
// per screen group and grouping of its channels.
#include "panel/phase_range.h"

#include "link/slots.h"

namespace {

// Both ends are inclusive, so equal values mean a single phase.
struct Range {
    int first;
    int last;
};
// A loop from first to last would still run once on this value, with -1, so callers must test for
// it first.
constexpr Range kNone = {-1, -1};

// The three-phase wirings seen from phase `base` (1 or 4).
Range ThreePhase(int wiring, int base, Range other)
{
    // Wirings 0, 4 and 5 pick one phase at offset 0, 1 or 2; the rest span two or three. With base
    // 4, wiring 5 gives 6 to 6 and wiring 2 gives 4 to 5.
    switch (wiring) {
    case 0: return {base, base};
    case 1:
    case 2: return {base, base + 1};
    case 3:
    case 6: return {base, base + 2};
    case 4: return {base + 1, base + 1};
    case 5: return {base + 2, base + 2};
    default: return other;
    }
}

Range SingleScreen(int phaseCount, int w)
{
    if (phaseCount == 3) return ThreePhase(w, 1, {1, 3});
    if (phaseCount == 2) {
        if (w == 0) return {1, 1};
        if (w == 3) return {2, 2};
        return {1, 2};
    }
    return {1, 1};
}

Range FourChannels(int w, int sg, int g)
{
    // Group 2 of grouping 0 starts at channel 2.
    const Range sg1g0 = [&]() -> Range {
        // The same offsets as ThreePhase with base 2. Position 7, "Group 1" in the list of
        // WiringOptions64, falls to kNone.
        switch (w) {
        case 0: return {2, 2};
        case 1:
        case 2: return {2, 3};
        case 3:
        case 6: return {2, 4};
        case 4: return {3, 3};
        case 5: return {4, 4};
        default: return kNone;
        }
    }();
    switch (g) {
    case 0: return sg == 0 ? Range{1, 1} : sg1g0;
    case 1:
        // These lists are shorter, so position 3 is the second single phase here, not a
        // three-phase wiring.
        if (sg == 0) {
            if (w == 0) return {1, 1};
            if (w == 1 || w == 2) return {1, 2};
            if (w == 3) return {2, 2};
            return kNone;
        }
        if (w == 0) return {3, 3};
        if (w == 1 || w == 2) return {3, 4};
        if (w == 3) return {4, 4};
        return kNone;
    case 2:
        // Channel 4 stands alone here: position 0 selects it and position 1 is "Group 1", which
        // covers nothing.
        if (sg == 1) {
            if (w == 0) return {4, 4};
            if (w == 1) return kNone;
        }
        return ThreePhase(w, 1, kNone);
    default: return sg == 0 ? Range{1, 2} : Range{3, 4};
    }
}

Range SixChannels(int w, int sg, int g)
{
    switch (g) {
    case 0: {
        const Range second = ThreePhase(w, 4, kNone);
        // A wiring above 6 gives kNone for either screen group, because the fallback passed in is
        // then kNone too.
        return sg == 0 ? ThreePhase(w, 1, second) : second;
    }
    // From here on the grouping alone fixes the channels and the wiring is ignored.
    case 1: return sg == 0 ? Range{1, 2} : Range{3, 4};
    case 2: return sg == 0 ? Range{1, 3} : Range{4, 5};
    default: return sg == 0 ? Range{1, 3} : Range{4, 6};
    }
}

}  // namespace

void GetPhaseRange(const InstrumentSlot& slot, int wiring, int screenGroup, int grouping, int* first, int* last)
{
    Range range;
    if (slot.seriesCode != SeriesKzb64) range = SingleScreen(slot.phaseCount, wiring);
    else if (slot.phaseCount == 4) range = FourChannels(wiring, screenGroup, grouping);
    else range = SixChannels(wiring, screenGroup, grouping);
    *first = range.first;
    *last = range.last;
}

bool HasIndependentRangeKzb64(int channels, int wiring, int grouping, int screenGroup)
{
    const int w = wiring;
    const int g = grouping;
    // In these groupings GetPhaseRange ignores the wiring and covers at least two phases.
    if ((channels == 4 && g == 3) || (channels != 4 && g > 0)) return true;
    // Positions in the long lists: three single phases and "Group 1".
    const bool singleOrGroup = w == 0 || w == 4 || w == 5 || w == 7;
    if (channels != 4) return !singleOrGroup;
    if (screenGroup == 1) {
        if (g == 0) return !singleOrGroup;
        // In this five-entry list "Group 1" is position 4, so only positions 1 and 2 span two
        // phases.
        if (g == 1) return !(w == 0 || w == 3 || w == 4);
        return false;
    }
    if (g == 0) return w != 0;
    if (g == 1) return !(w == 0 || w == 3);
    return !(w == 0 || w == 4 || w == 5);
}

OptionList WiringOptions64(bool fourChannels, int grouping, int screenGroup)
{
    // Wirings from the first phase of the screen group: "Single Phase n",
    // the wattmeter wirings, and the single phases after it.
    static const char* const kSingle[] = {"Single Phase 1", "Single Phase 2", "Single Phase 3",
                                          "Single Phase 4", "Single Phase 5", "Single Phase 6"};
    // The order is a contract: positions 0 to 6 are the wiring numbers that GetPhaseRange decodes.
    // first may be at most 4, as the last single phase is read at index first + 1.
    auto full = [](int first, const char* split) {
        return OptionList{kSingle[first - 1], "2 Phase 2 Wattmeter", "3 Phase 2 Wattmeter", "3 Phase 3 Wattmeter",
                          kSingle[first],     kSingle[first + 1],    split};
    };
    const bool four = fourChannels;
    OptionList wirings;
    if (screenGroup != 1) {
        if (four && grouping == 0) wirings = {kSingle[0]};
        else if (four && grouping == 1) wirings = {kSingle[0], "2 Phase 2 Wattmeter", "3 Phase 2 Wattmeter", kSingle[1]};
        else wirings = full(1, "3 Phase 2 Wattmeter + Phase 3");
    } else if (!four) {
        wirings = full(4, "3 Phase 2 Wattmeter + Phase 6");
        wirings.push_back("Group 1");
    } else if (grouping == 0) {
        // GroupingPresets64 stores position 3 against this list, which covers phases 2 to 4.
        wirings = full(2, "3 Phase 2 Wattmeter + Phase 4");
        wirings.push_back("Group 1");
    } else if (grouping == 1) {
        wirings = {kSingle[2], "2 Phase 2 Wattmeter", "3 Phase 2 Wattmeter", kSingle[3], "Group 1"};
    } else {
        wirings = {kSingle[3], "Group 1"};
    }
    return wirings;
}
