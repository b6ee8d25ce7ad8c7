/*
 * Checks how an instrument's identity text yields a series code and a phase digit, and how text is
 * copied into fixed-size fields. The identity is first copied into a slot, the series is derived
 * from that copy, and GetSlotField then works from the slot. Some cases set the series by hand
 * instead, to pair an identity with a code that does not match it.
 */
#include "link/slots.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

InstrumentSlot SlotWithIdentity(const char* identity)
{
    InstrumentSlot slot{};
    CopyBounded(slot.identity, identity);
    slot.seriesCode = SeriesFromIdentity(slot.identity);
    return slot;
}

// One digit is enough for KZB8, but a 6 needs a second digit, so KZB6 alone is unknown. Letter
// case counts.
TEST(SeriesFromIdentity, DigitsAfterThePrefix)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"QUORVANTEN,KZB6831,123456,V1.23", SeriesKzb68}, {"QUORVANTEN,KZB6211,1,V1", SeriesKzb62},
        {"QUORVANTEN,KZB6311,1,V1", SeriesKzb63},        {"QUORVANTEN,KZB6111,1,V1", SeriesKzb61},
        {"QUORVANTEN,KZB6431,1,V1", SeriesKzb64},        {"QUORVANTEN,KZB6531,1,V1", SeriesKzb65},
        {"QUORVANTEN,KZB8xx,1,V1", SeriesKzb8},          {"QUORVANTEN,KZB6", SeriesUnknown},
        {"QUORVANTEN,KZB6631,1,V1", SeriesUnknown},      {"QUORVANTEN,KZB", SeriesUnknown},
        {"QUORVANTEN,ABC6831,1,V1", SeriesUnknown},      {"quorvanten,KZB6831", SeriesUnknown},
        {"", SeriesUnknown},
    };
    for (auto [identity, series] : cases) EXPECT_EQ(SeriesFromIdentity(identity), series) << identity;
    EXPECT_EQ(SeriesFromIdentity(nullptr), SeriesUnknown);
}

// The expected digit is the second character from the end of the model: 3 in KZB6831. For a KZB68
// the -F2 is left out first, while KZB6531-F2 gives F.
TEST(GetSlotField, PhaseDigitOfTheModel)
{
    const std::pair<const char*, const char*> cases[] = {
        {"QUORVANTEN,KZB6831,123456,V1.23", "3"},
        {"QUORVANTEN,KZB6831-F2,123456,V1.23", "3"},
        {"QUORVANTEN,KZB6811,123456,V1.23", "1"},
        {"QUORVANTEN,KZB6821", "2"},
        {"QUORVANTEN,KZB6231,1,V1-F2", "3"},  // the suffix rule is the KZB68's alone
        {"QUORVANTEN,KZB6531-F2,1,V1", "F"},
        {"QUORVANTEN,KZB8,1,V1", "B"},
    };
    for (auto [identity, digit] : cases) {
        InstrumentSlot slot = SlotWithIdentity(identity);
        char buffer[8];
        std::memset(buffer, 'Z', sizeof buffer);
        GetSlotField(buffer, 5, slot);
        EXPECT_STREQ(buffer, digit) << identity;
    }
}

// A model of one character has no second one from the end, and B-F2 is down to one once its suffix
// is left out.
TEST(GetSlotField, UnknownSeriesOrShortModelLeavesTheBufferEmpty)
{
    const struct {
        const char* identity;
        uint32_t series;
    } cases[] = {
        {"QUORVANTEN,KZB6831,123456,V1.23", SeriesUnknown},
        {"QUORVANTEN,KZB6831,123456,V1.23", 7},
        {"QUORVANTENKZB", SeriesKzb68},       // no model field
        {"X,A,1", SeriesKzb61},               // model too short for a digit
        {"X,B-F2,1", SeriesKzb68},            // too short for the suffix rule
    };
    for (const auto& c : cases) {
        InstrumentSlot slot{};
        CopyBounded(slot.identity, c.identity);
        slot.seriesCode = c.series;
        char buffer[8] = "ZZZZZZZ";
        GetSlotField(buffer, 5, slot);
        EXPECT_STREQ(buffer, "") << c.identity << " / " << c.series;
    }
}

TEST(GetSlotField, EmptyIdentityThrows)
{
    InstrumentSlot slot{};
    slot.seriesCode = SeriesKzb68;
    char buffer[8] = "ZZZZZZZ";
    try {
        GetSlotField(buffer, 5, slot);
        FAIL() << "no exception";
    } catch (const NoConStrException& e) {
        EXPECT_STREQ(e.what(), "No Connection String\n");
    }
    // With size 5 the first four bytes are cleared before the throw and the Z bytes after them
    // stay; the eighth byte is the terminator of the initial text.
    EXPECT_EQ(std::memcmp(buffer, "\0\0\0\0ZZZ", 8), 0);
}

TEST(CopyBounded, AlwaysTerminated)
{
    char field[kComPortSize];
    // Filled with Z so that the terminator found below must come from CopyBounded.
    std::memset(field, 'Z', sizeof field);
    CopyBounded(field, "COM123456");
    EXPECT_STREQ(field, "COM123");
    CopyBounded(field, "COM3");
    EXPECT_STREQ(field, "COM3");
    CopyBounded(field, nullptr);
    EXPECT_STREQ(field, "");
    char untouched = 'Z';
    // Size 0 leaves no room even for a terminator, so nothing may be written.
    CopyBounded(&untouched, 0, "abc");
    EXPECT_EQ(untouched, 'Z');
}

}  // namespace
