#pragma once
// One reading of a logging run: when it was taken, how long after the first
// row of the results, and one value per logged item of each of the four
// instruments. The layout is the same in memory, in the results file and in
// the memory rows of high-speed mode, so it is packed and checked byte by
// byte.
#include <windows.h>

#include <cstddef>
#include <cstdint>

constexpr int kResultInstrumentCount = 4;
constexpr int kResultValuesPerInstrument = 60;

#pragma pack(push, 1)

struct ResultRow {
    SYSTEMTIME localTime;      // time of the reading, local
    uint64_t localFileTime;    // the same local time as a FILETIME (100-ns since 1601)
    // Milliseconds since the first row of the results. Writers store the
    // value modulo 2^32: the upper 32 bits are always 0.
    uint64_t elapsedMs;
    double elapsedMsFull;      // the full elapsed time ("ElapsedTime" of the equations)
    uint8_t reserved[16];      // 0
    // values[k][i]: item i of instrument k's selection; unused cells are 0.
    double values[kResultInstrumentCount][kResultValuesPerInstrument];
};

#pragma pack(pop)

static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(sizeof(ResultRow) == 1976);
static_assert(offsetof(ResultRow, localTime) == 0);
static_assert(offsetof(ResultRow, localFileTime) == 16);
static_assert(offsetof(ResultRow, elapsedMs) == 24);
static_assert(offsetof(ResultRow, elapsedMsFull) == 32);
static_assert(offsetof(ResultRow, reserved) == 40);
static_assert(offsetof(ResultRow, values) == 56);
static_assert(offsetof(ResultRow, values[1][0]) == 56 + 60 * 8);
static_assert(offsetof(ResultRow, values[3][59]) == 56 + (60 * 3 + 59) * 8);
