#pragma once
// Where each parameter sits in a 3092-byte legacy record, and how the older
// 3812- and 2058-byte records map onto it. Read only by
// config/legacy_upgrade.cpp.
#include <cstdint>

enum class LegacyField : uint8_t {
    Int,          // i32: the option position, set as an integer
    Text,         // NUL-terminated text, at most 19 characters taken
    IntAsText,    // i32 set as its decimal text
    IntPlusTwo,   // i32 plus 2, set as its decimal text
    OrOfThree,    // the three i32 at offsets[0..2] combined by bitwise OR
    TextOrOther,  // the text at offsets[0], or when that is empty the text at offsets[1]
    RunTime,      // text "h:m": h into the row's id, m into minutesId; each 0 outside 0 to 255
};

// The ids a field feeds in each class, in the column order below; 0: the
// class does not take the field.
enum LegacyColumn : int { Legacy68 = 0, Legacy65, Legacy62, Legacy61, kLegacyColumns };

struct LegacyFieldRow {
    uint16_t offsets[3];
    LegacyField type;
    int16_t ids[kLegacyColumns];
    int16_t minutesId = 0;
};

namespace legacy_fields {

// A field that every class takes with the same id.
constexpr LegacyFieldRow Common(uint16_t offset, LegacyField type, int16_t id)
{
    return {{offset, 0, 0}, type, {id, id, id, id}};
}

using enum LegacyField;

// Fields taken by series class, copied first.
inline constexpr LegacyFieldRow kLegacyClassFields[] = {
    //  offsets              type        68    65    62    61
    {{144}, Int, {38, 38, 40, 38}},
    {{148}, Int, {40, 40, 39, 40}},
    {{160}, Int, {214, 214, 214, 214}},
    {{188}, Int, {197, 197, 60, 0}},
    {{216}, Int, {143, 143, 0, 0}},
    {{220}, Int, {136, 136, 0, 136}},
    {{224}, Int, {190, 190, 190, 190}},
    {{426}, Int, {31, 31, 31, 0}},
    {{430}, Int, {36, 36, 0, 36}},
    {{434}, Text, {37, 37, 0, 37}},
    {{518}, Int, {183, 183, 183, 0}},
    {{522}, Int, {188, 188, 0, 188}},
    {{526}, Text, {189, 189, 0, 189}},
    {{610}, Int, {207, 207, 207, 0}},
    {{614}, Int, {212, 212, 0, 212}},
    {{618}, Text, {213, 213, 0, 213}},
    {{778, 942, 1106}, OrOfThree, {0, 0, 94, 94}},
    {{782}, Text, {39, 39, 0, 0}},
    {{946}, Text, {191, 191, 0, 0}},
    {{1110}, Text, {215, 215, 0, 0}},
    {{1210}, Int, {60, 60, 0, 60}},
    {{1230}, Int, {54, 54, 0, 54}},
    {{1234}, Int, {55, 55, 0, 55}},
    {{1238}, Int, {56, 56, 0, 56}},
    {{1242}, Int, {57, 57, 0, 57}},
    {{1336}, Int, {52, 52, 54, 71}},
    {{1340}, Int, {172, 0, 0, 0}},
    {{1344}, Int, {173, 0, 0, 0}},
    {{1348}, Int, {142, 0, 0, 0}},
    {{1352}, Int, {174, 0, 0, 0}},
    {{1356}, Text, {175, 0, 0, 0}},
    {{1368}, Text, {166, 0, 0, 0}},
    {{1392}, Int, {125, 0, 0, 0}},
    {{1400}, IntAsText, {127, 0, 0, 0}},
    {{1404}, IntAsText, {126, 0, 0, 0}},
    {{1408}, Int, {124, 0, 0, 0}},
    {{1412}, Int, {149, 0, 0, 0}},
    {{1416}, Text, {141, 0, 0, 0}},
    {{1428}, Text, {68, 68, 0, 0}},
    {{1616}, Int, {3, 3, 3, 0}},
    {{1636}, Int, {123, 123, 0, 0}},
    {{1640}, Int, {219, 219, 0, 0}},
    {{1644}, Int, {0, 0, 136, 0}},
    {{1754}, Int, {117, 117, 0, 117}},
    {{1788}, Text, {148, 148, 148, 0}},
    {{1948}, Int, {105, 0, 0, 0}},
    {{1952}, Int, {144, 144, 0, 144}},
    {{1956}, Int, {140, 140, 0, 140}},
    {{1960}, Int, {90, 90, 0, 90}},
    {{1964}, Text, {104, 104, 0, 104}},
    {{1976}, Int, {146, 146, 0, 0}},
    {{1980}, Text, {147, 147, 0, 0}},
    {{1992}, Int, {145, 145, 0, 0}},
    {{1996}, Int, {115, 115, 0, 115}},
    {{2000}, Int, {98, 0, 98, 98}},
    {{2004}, Int, {0, 0, 0, 143}},
    {{2008}, Int, {0, 0, 0, 142}},
    {{2012}, Int, {0, 0, 0, 141}},
};

// Fields taken by every class, copied after the class's own.
inline constexpr LegacyFieldRow kLegacyCommonFields[] = {
    Common(128, Int, 82),
    Common(132, Int, 13),
    Common(136, Int, 14),
    Common(140, Int, 15),
    Common(152, Int, 53),
    Common(156, Int, 11),
    Common(164, Text, 12),
    Common(176, Int, 49),
    Common(180, Int, 10),
    Common(184, Int, 7),
    Common(192, Text, 48),
    Common(204, Text, 69),
    Common(422, Int, 30),
    Common(514, Int, 182),
    Common(606, Int, 206),
    Common(698, Int, 24),
    Common(702, Int, 28),
    Common(714, Text, 32),
    Common(726, Text, 34),
    Common(738, Int, 25),
    Common(742, Int, 29),
    Common(754, Text, 33),
    Common(766, Text, 35),
    Common(862, Int, 176),
    Common(866, Int, 180),
    Common(878, Text, 184),
    Common(890, Text, 186),
    Common(902, Int, 177),
    Common(906, Int, 181),
    Common(918, Text, 185),
    Common(930, Text, 187),
    Common(1026, Int, 200),
    Common(1030, Int, 204),
    Common(1042, Text, 208),
    Common(1054, Text, 210),
    Common(1066, Int, 201),
    Common(1070, Int, 205),
    Common(1082, Text, 209),
    Common(1094, Text, 211),
    Common(1190, Int, 58),
    Common(1194, Text, 59),
    Common(1260, Int, 70),
    Common(1264, Int, 80),
    Common(1268, Int, 72),
    Common(1276, Int, 71),
    Common(1280, Int, 84),
    Common(1284, Text, 85),
    Common(1296, Text, 95),
    Common(1308, Text, 86),
    Common(1320, Text, 96),
    Common(1332, Int, 93),
    {{1456, 1440}, TextOrOther, {130, 130, 130, 130}},
    Common(1452, Int, 73),
    Common(1620, Int, 122),
    Common(1624, Int, 128),
    Common(1628, Int, 129),
    Common(1632, Int, 81),
    Common(1722, Int, 6),
    Common(1726, Int, 5),
    Common(1730, Int, 8),
    Common(1734, Int, 9),
    Common(1738, Int, 4),
    Common(1742, Int, 50),
    Common(1746, Int, 119),
    Common(1750, Int, 22),
    Common(1776, Int, 1),
    Common(1780, IntPlusTwo, 100),
    Common(1784, Int, 150),
    Common(1800, Int, 92),
    Common(1804, Int, 91),
    Common(1808, Int, 134),
    Common(1812, Int, 89),
    Common(1816, Int, 135),
    Common(1820, Int, 137),
    Common(1824, Int, 138),
    Common(1828, Text, 139),
    Common(1844, Int, 83),
    Common(1848, Int, 88),
    {{1852}, RunTime, {132, 132, 132, 132}, 133},
    Common(1864, Int, 99),
    Common(1868, Text, 103),
    Common(1880, IntPlusTwo, 101),
    Common(1884, Text, 102),
    Common(1896, Text, 106),
    Common(1908, Int, 111),
    Common(1912, Int, 112),
    Common(1916, Text, 107),
    Common(1928, Int, 110),
    Common(1932, Int, 109),
    Common(1936, Int, 114),
    Common(1940, Int, 108),
    Common(1944, Int, 113),
};

// One block of an older record copied into the 3092-byte layout.
struct LegacyBlock {
    uint16_t from;
    uint16_t length;
    uint16_t to;
};

// In this order; a later block overwrites an earlier one where they overlap.
inline constexpr LegacyBlock kLegacyBlocks3812[] = {
    {128, 288, 128},   {416, 552, 422},   {968, 164, 698},   {1132, 164, 862},  {1296, 164, 1026},
    {1952, 56, 1190},  {2008, 352, 1260}, {2360, 100, 1616}, {2460, 52, 1722},  {2512, 384, 1776},
};
inline constexpr LegacyBlock kLegacyBlocks2058[] = {
    {128, 116, 128}, {244, 84, 422},  {328, 124, 698}, {452, 124, 862}, {576, 124, 1026},
    {700, 36, 1190}, {736, 96, 1260}, {832, 40, 1616}, {872, 52, 1722}, {924, 218, 1776},
};

// The text fields that an older record lacks; each receives "0.000E0".
inline constexpr uint16_t kLegacyZeroTextOffsets[] = {434, 526, 618, 782, 946, 1110, 1416, 1428, 1440, 1456, 1964, 1980};
inline constexpr char kLegacyZeroText[] = "0.000E0";

}  // namespace legacy_fields
