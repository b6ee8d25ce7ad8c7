// Wire formats of the simulated instrument: identities, binary numbers,
// value lists, default settings and the LAN search answer.
#include "kzbsim/kzbsim.h"

#include <cmath>
#include <cstdio>

namespace kzbsim {

namespace {

struct SeriesModel {
    int code;
    const char* model;  // second-last character is the phase count
};

// One three-phase model of each series; the two characters after "KZB"
// (one for the KZB800 series) name the series.
const SeriesModel kSeriesModels[] = {
    {1, "KZB6131"}, {2, "KZB6231"}, {3, "KZB6331"}, {4, "KZB6531"},
    {5, "KZB6831"}, {6, "KZB831"},  {16, "KZB6431"},
};

struct DefaultSetting {
    int series;  // 0: every series
    int id;
    const char* value;
};

// A plausible power-analyser set-up: Mode "Power Analyzer", auto zero, low
// blanking on, beep on, a one-second window at medium speed.
const DefaultSetting kDefaultSettings[] = {
    {0, 1, "2"},  {0, 3, "0"},      {0, 4, "0"},  {0, 5, "1"},  {0, 6, "0"},
    {0, 7, "0"},  {0, 9, "1"},      {0, 10, "0"}, {0, 11, "0"}, {0, 12, "1.000"},
    {0, 13, "2"}, {0, 14, "0"},
    {5, 8, "1"},  {16, 8, "1"},     {4, 8, "0"},
};

const int kMantissaBits = 20;

}  // namespace

std::string IdentityFor(int seriesCode, const std::string& serial)
{
    const char* model = "KZB9931";  // no known series: refused by the program
    for (const SeriesModel& row : kSeriesModels) {
        if (row.code == seriesCode) model = row.model;
    }
    return std::string("QUORVANTEN,") + model + "," + serial + ",V1.23";
}

std::string EncodePacked(double value)
{
    std::string field(5, '\0');
    field[0] = static_cast<char>(0x80);
    if (!std::isfinite(value) || value == 0.0) return field;  // bit 5 of byte 1 clear: zero

    bool negative = value < 0;
    int exp2 = 0;
    double fraction = std::frexp(std::fabs(value), &exp2);  // value = fraction * 2^exp2, fraction in [0.5, 1)
    long mantissa = std::lround(std::ldexp(fraction, kMantissaBits));
    if (mantissa >= (1L << kMantissaBits)) {  // rounding carried into a 21st bit
        mantissa >>= 1;
        ++exp2;
    }
    // value = mantissa * 2^(exponent - 20) with mantissa in [2^19, 2^20).
    int exponent = exp2;
    if (exponent < -64) return field;  // below the smallest number: zero
    if (exponent > 63) {               // above the largest: the largest
        exponent = 63;
        mantissa = (1L << kMantissaBits) - 1;
    }
    field[0] = static_cast<char>(0x80 | (exponent & 0x7F));
    field[1] = static_cast<char>((negative ? 0x40 : 0) | ((mantissa >> 14) & 0x3F));
    field[2] = static_cast<char>((mantissa >> 7) & 0x7F);
    field[3] = static_cast<char>(mantissa & 0x7F);
    return field;
}

bool CanSendPacked(double value)
{
    std::string field = EncodePacked(value);
    for (char c : field) {
        if (c == '\n' || c == '\r') return false;
    }
    return true;
}

std::string AsciiValueList(const std::vector<double>& values)
{
    std::string text;
    char number[64];
    for (size_t i = 0; i < values.size(); ++i) {
        std::snprintf(number, sizeof number, "%.15g", values[i]);
        if (i) text += ',';
        text += number;
    }
    return text;
}

std::string PackedValueList(const std::vector<double>& values)
{
    std::string bytes;
    for (double value : values) bytes += EncodePacked(value);
    bytes += '\0';
    return bytes;
}

std::vector<std::pair<int, std::string>> DefaultSettingsFor(int seriesCode)
{
    std::vector<std::pair<int, std::string>> settings;
    for (const DefaultSetting& row : kDefaultSettings) {
        if (row.series == 0 || row.series == seriesCode) settings.emplace_back(row.id, row.value);
    }
    return settings;
}

std::string SearchAnswerFor(const std::string& ip, const std::string& identity)
{
    std::string answer = "A";
    for (char c : identity) answer += (c == '/') ? '-' : c;  // the first '/' must be ours
    answer += " " + ip;
    while (answer.size() < 20) answer += ' ';
    return answer + "/10001";
}

}  // namespace kzbsim
