#include "config/value_translation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsOneOf(int id, std::initializer_list<int> ids)
{
    for (int candidate : ids)
        if (candidate == id) return true;
    return false;
}

// Voltage and current inputs and minimum ranges of the three phases.
bool IsVoltageInput(int id) { return IsOneOf(id, {24, 176, 200}); }
bool IsCurrentInput(int id) { return IsOneOf(id, {25, 177, 201}); }
bool IsMinimumRange(int id) { return IsOneOf(id, {26, 27, 178, 179, 202, 203}); }

// A dual-screen wiring list cut down at run time to at most two entries:
// the instrument numbers its entries after the first from 6 on.
bool HasShortWiringList(const TranslationContext& context) { return context.optionCount <= 2; }

}  // namespace

int32_t PositionToInstrumentCode(ConfigClass cls, int id, int32_t v, const TranslationContext& context)
{
    if (id == 1) return v >= 6 ? v + 1 : v;
    if (id == 23) return cls == ConfigKzb64 && context.phaseCount != 4 ? v + 2 : v;
    if (IsVoltageInput(id)) {
        if (v == 0) return cls == ConfigKzb62 ? 0 : 1;
        return v + 2;
    }
    if (IsCurrentInput(id)) {
        if (cls == ConfigKzb62 && v == 0) return 0;
        int32_t c = v + 1;
        if ((cls == ConfigKzb61 || cls == ConfigKzb64) && c == 3) c = 4;
        return c;
    }
    if (IsMinimumRange(id)) return cls == ConfigKzb65 ? v + 1 : v;
    switch (id) {
    case 58:
        if (cls == ConfigKzb62) return v == 3 ? 4 : v;
        if (cls == ConfigKzb61 || cls == ConfigKzb64) return v == 2 ? 3 : v;
        return v;
    case 70: {
        if (cls != ConfigKzb61 || v == 0) return v;
        int32_t c = v + 1;
        return c > 3 ? c + 1 : c;
    }
    case 82:
        if (cls == ConfigKzb64) return v != 0 && HasShortWiringList(context) ? v + 6 : v;
        if (context.phaseCount != 2) return v;
        if (v == 3) return 4;
        if (v == 4 && cls != ConfigKzb62) return 7;
        return v;
    case 93: return cls == ConfigKzb61 && v > 2 ? v + 4 : v;
    case 99: return cls == ConfigKzb64 && v > 6 ? v + 1 : v;
    case 100:
    case 101: return v + 2;
    case 122:
        if (cls == ConfigKzb64) {
            if (v == 0) return 0;
            int32_t c = v + 5;
            return c > 6 ? c + 3 : c;
        }
        if (v == 1) return 6;
        if (v >= 2) return v + (cls == ConfigKzb61 ? 6 : 8);
        return v;
    case 125: return cls == ConfigKzb68 && v != 0 ? v + 1 : v;
    case 143: return (cls == ConfigKzb68 || cls == ConfigKzb65) && v != 0 ? v + 3 : v;
    default: return v;
    }
}

int32_t InstrumentCodeToPosition(ConfigClass cls, int id, int32_t c, const TranslationContext& context)
{
    if (id == 1) return c > 6 ? c - 1 : c;
    if (id == 23) return cls == ConfigKzb64 && context.phaseCount != 4 ? c - 2 : c;
    if (IsVoltageInput(id)) return c == 1 ? 0 : c - 2;
    if (IsCurrentInput(id)) {
        if (cls == ConfigKzb68 || cls == ConfigKzb65) return c - 1;
        if (c == 0) return 0;
        int32_t v = c - 1;
        if ((cls == ConfigKzb61 || cls == ConfigKzb64) && v == 3) v = 2;
        return v;
    }
    if (IsMinimumRange(id)) return cls == ConfigKzb65 ? c - 1 : c;
    switch (id) {
    case 58:
        if (cls == ConfigKzb62) return c == 4 ? 3 : c;
        if (cls == ConfigKzb61 || cls == ConfigKzb64) return c == 3 ? 2 : c;
        return c;
    case 70: {
        if (cls != ConfigKzb61 || c == 0) return c;
        int32_t v = c - 1;
        return v > 3 ? v - 1 : v;
    }
    case 82:
        if (cls == ConfigKzb64) return c != 0 && HasShortWiringList(context) ? c - 6 : c;
        if (context.phaseCount == 1) return 0;
        if (context.phaseCount != 2) return c;
        if (c == 4) return 3;
        if (c == 7 && cls != ConfigKzb62) return 4;
        return c;
    case 93: return cls == ConfigKzb61 && c > 2 ? c - 4 : c;
    case 99: return cls == ConfigKzb64 && c > 6 ? c - 1 : c;
    case 100:
    case 101: return c - 2;
    case 122:
        if (cls == ConfigKzb64) {
            if (c == 0) return 0;
            int32_t v = c - 5;
            return v >= 2 ? v - 3 : v;
        }
        if (c == 6) return 1;
        if (c >= (cls == ConfigKzb61 ? 8 : 10)) return c - (cls == ConfigKzb61 ? 6 : 8);
        return c;
    case 125: return cls == ConfigKzb68 && c == 2 ? 1 : c;
    case 143: return (cls == ConfigKzb68 || cls == ConfigKzb65) && c != 0 ? c - 3 : c;
    default: return c;
    }
}

std::string TextToInstrumentText(ConfigClass cls, int id, const char* text)
{
    if (!text) text = "";
    if (cls != ConfigKzb68 || id != 126) return text;
    double whole = std::trunc(atof(text));
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%d", static_cast<int>(std::floor(60.0 * whole / 10.0)) + 32);
    return buffer;
}
