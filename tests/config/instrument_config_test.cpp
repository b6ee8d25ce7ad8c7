// The record-level operations of a configuration object, the id rule, the
// bounded texts and the object pools.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <typeinfo>

#include "config/instrument_config.h"
#include "config/param_tables.h"

namespace {

// Drives configuration objects through their setters, getters and initialisers and checks what the
// parameter records hold afterwards. Values go in as integers, texts or whole descriptors, are
// converted to the kind of the record they reach, and come out as raw values or display texts.
// Many checks work at a limit: the length of a text field, the edges of the two id ranges,
// positions beyond an option list. The last tests check which global pool object belongs to a
// slot, series and screen group. This constant is longer than a text parameter holds, so storing
// it shows where texts are cut.
const std::string k30Chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";

TEST(InstrumentConfig, DisplayTextFollowsKindAndOptions)
{
    kzb_cfg_68xx config;
    EXPECT_EQ(config.GetDisplayString(1), "RMS Voltmeter");
    EXPECT_EQ(config.GetDisplayString(3), "Disabled");
    EXPECT_EQ(config.GetDisplayString(12), "");

    int32_t nine = 9;  // in range, but no option text
    config.SetValueFromInt(1, &nine);
    EXPECT_EQ(config.GetDisplayString(1), "");
    // Filled beforehand, so the empty result shows that the call really wrote to the buffer.
    char buffer[kDisplayTextSize] = "x";
    config.GetDisplayText(1, buffer);
    EXPECT_STREQ(buffer, "");

    int32_t minusOne = -1;
    config.SetValueFromInt(3, &minusOne);
    EXPECT_EQ(config.GetDisplayString(3), "");

    // Without an option list GetDisplayString falls back to the number, while GetDisplayText still
    // gives an empty text.
    config.SetOptions(1, {});
    int32_t seven = 7;
    config.SetValueFromInt(1, &seven);
    EXPECT_EQ(config.GetDisplayString(1), "7");
    config.GetDisplayText(1, buffer);
    EXPECT_STREQ(buffer, "");
}

TEST(InstrumentConfig, SettersConvertAcrossKindsAndMarkModified)
{
    kzb_cfg_68xx config;
    EXPECT_FALSE(config.IsModified(12));
    int32_t seven = 7;
    config.SetValueFromInt(12, &seven);  // text parameter "Window"
    EXPECT_EQ(config.GetValueString(12), "7");
    EXPECT_TRUE(config.IsModified(12));

    // Conversion to an integer takes the leading digits and drops the rest; a text that starts
    // with no number gives 0.
    config.SetValueFromText(13, "12abc");  // integer parameter "Speed"
    EXPECT_EQ(config.GetParameter(13)->value, 12);
    EXPECT_TRUE(config.IsModified(13));
    config.SetValueFromText(13, "abc");
    EXPECT_EQ(config.GetParameter(13)->value, 0);

    config.SetValueFromText(48, "50.5Hz");
    // A start value that is not the answer shows that the result arrives through the pointer as
    // well as by return.
    int32_t asInt = -5;
    EXPECT_EQ(config.GetValueInt(48, &asInt), 50);
    EXPECT_EQ(asInt, 50);
    double asDouble = 0;
    config.GetValueDouble(48, &asDouble);
    EXPECT_DOUBLE_EQ(asDouble, 50.5);
    char text[kParamTextSize];
    config.GetValueText(48, text);
    EXPECT_STREQ(text, "50.5Hz");
    config.GetValueText(13, text);
    EXPECT_STREQ(text, "0");
    config.GetValueText(13, nullptr);  // nothing to write into
}

TEST(InstrumentConfig, ParameterInfoRoundTrip)
{
    kzb_cfg_68xx config;
    config.SetValueFromText(48, "50.5");
    ParameterInfo info = config.GetParameterInfo(48);
    EXPECT_EQ(info.numeric, 0);
    EXPECT_STREQ(info.text, "50.5");
    EXPECT_EQ(info.minimum, -99);
    EXPECT_EQ(info.maximum, -99);

    // The descriptor holds whole numbers, so the fraction is cut off, not rounded: 3.9 becomes 3.
    config.GetParameter(3)->maximum = 3.9;
    info = config.GetParameterInfo(3);
    EXPECT_EQ(info.numeric, 1);
    EXPECT_EQ(info.value, 0);
    EXPECT_EQ(info.maximum, 3);

    // The record's own kind decides what is taken, not the descriptor's flag.
    info.value = 2;
    config.SetParameterInfo(3, &info);
    EXPECT_EQ(config.GetParameter(3)->value, 2);
    ParameterInfo textInfo = config.GetParameterInfo(48);
    // The flag now claims a number, but record 48 is a text record and must take "60" from the
    // text field.
    textInfo.numeric = 1;
    strcpy(textInfo.text, "60");
    config.SetParameterInfo(48, &textInfo);
    EXPECT_EQ(config.GetValueString(48), "60");

    // A cleared record keeps its value but is marked.
    ParameterInfo any = config.GetParameterInfo(3);
    // Record 2 is not defined in this class, so nothing of the descriptor is taken over.
    config.SetParameterInfo(2, &any);
    EXPECT_EQ(config.GetParameter(2)->value, -1);
    EXPECT_TRUE(config.IsModified(2));
}

TEST(InstrumentConfig, TextsAreBoundedWhateverTheirSource)
{
    kzb_cfg_68xx config;
    // Of the 30 characters 19 are kept, up to the S; the terminator takes the twentieth place.
    config.SetValueFromText(12, k30Chars.c_str());
    EXPECT_EQ(config.GetValueString(12), k30Chars.substr(0, 19));

    ParameterInfo info = config.GetParameterInfo(48);
    memset(info.text, 'Z', sizeof info.text);  // no terminator at all
    config.SetParameterInfo(48, &info);
    EXPECT_EQ(config.GetValueString(48), std::string(19, 'Z'));

    ConfigParameter& record = *config.GetParameter(59);
    // Initialising a record is a separate way in for texts and must apply the same limit.
    config.InitTextParameter(record, 59, -99, -99, k30Chars.c_str());
    EXPECT_EQ(config.GetValueString(59), k30Chars.substr(0, 19));

    // A field that lost its terminator is still read as at most 19 characters.
    memset(record.text, 'Q', sizeof record.text);
    EXPECT_EQ(config.GetDisplayString(59), std::string(19, 'Q'));
    EXPECT_EQ(config.GetParameterInfo(59).text[19], '\0');

    // The '#' fill and the four spare bytes make any write past the expected end visible.
    char display[kDisplayTextSize + 4];
    memset(display, '#', sizeof display);
    config.GetDisplayText(12, display);
    // The display text is one character shorter than the stored one: 18 characters at 0 to 17 and
    // the terminator at 18, so index 19 keeps its '#'.
    EXPECT_EQ(std::string(display), k30Chars.substr(0, 18));
    EXPECT_EQ(display[19], '#');
    config.GetDisplayText(172, display);  // option text of 24 characters
    EXPECT_EQ(std::string(display), std::string("IEC61000-3-2 (harmonics)").substr(0, 18));

    char option[8];
    memset(option, '#', sizeof option);
    // The size counts the terminator: 8 bytes hold 7 characters.
    CopyOptionText(config.GetParameter(172)->options, 0, option, sizeof option);
    EXPECT_STREQ(option, "IEC6100");
    memset(option, '#', sizeof option);
    // The list has two entries, so position 2 does not exist and the buffer is left untouched.
    // GetOptionString answers the same position with an empty string.
    CopyOptionText(config.GetParameter(172)->options, 2, option, sizeof option);
    EXPECT_EQ(option[0], '#');
    EXPECT_EQ(GetOptionString(config.GetParameter(172)->options, 1), "IEC61000-3-3 (flicker)");
    EXPECT_EQ(GetOptionString(config.GetParameter(172)->options, 2), "");
}

TEST(InstrumentConfig, OnlyTheTwoIdRangesAddressRecords)
{
    kzb_cfg_65xx config;
    // The values next to both ranges, some further off, and the extremes of int, where careless
    // index arithmetic would overflow.
    const int refused[] = {-1, -500, 256, 257, 300, 499, 756, 757, 1000, INT_MAX, INT_MIN};
    int32_t value = 3;
    for (int id : refused) {
        SCOPED_TRACE(id);
        EXPECT_EQ(config.GetParameter(id), nullptr);
        config.SetValueFromInt(id, &value);
        config.SetValueFromText(id, "5");
        ParameterInfo info = config.GetParameterInfo(1);
        config.SetParameterInfo(id, &info);
        config.SetOptions(id, {"x"});
        EXPECT_FALSE(config.IsModified(id));
        // Writes to a refused id are dropped, and reads answer like an integer record holding 0.
        ParameterInfo read = config.GetParameterInfo(id);
        EXPECT_EQ(read.numeric, 1);
        EXPECT_EQ(read.value, 0);
        EXPECT_EQ(config.GetValueString(id), "0");
        EXPECT_EQ(config.GetDisplayString(id), "0");
    }
    // Looks through both arrays for a refused write that ended up in some valid record.
    for (int id = 0; id < 256; ++id) EXPECT_FALSE(config.IsModified(id)) << id;
    for (int id = 500; id < 756; ++id) EXPECT_FALSE(config.IsModified(id)) << id;

    // The second array: 500 to 755, setting number id - 500.
    config.SetValueFromInt(755, &value);
    EXPECT_TRUE(config.IsModified(755));
    EXPECT_EQ(config.GetParameter(755)->value, 3);
    // Id 755 and id 255 share the setting number 255 but are separate records.
    EXPECT_FALSE(config.IsModified(255));
    config.InitIntParameter(*config.GetParameter(500), 500, 0, 4, 1, {"a", "b"});
    EXPECT_EQ(config.GetParameter(500)->index, 0);
    // Replaces the 3 stored above with 1, which selects "b".
    config.InitIntParameter(*config.GetParameter(755), 755, 0, 4, 1, {"a", "b"});
    EXPECT_EQ(config.GetParameter(755)->index, 255);
    EXPECT_EQ(config.GetDisplayString(755), "b");
    config.SetOptions(755, {});  // only the first array's lists are replaced
    EXPECT_EQ(config.GetParameter(755)->options.size(), 2u);
}

TEST(InstrumentConfig, InitKeepsModifiedAndReplacesOptions)
{
    kzb_cfg_68xx config;
    ConfigParameter& record = *config.GetParameter(3);
    int32_t one = 1;
    config.SetValueFromInt(3, &one);
    // The argument refers to the very list being replaced. If the record's list were cleared
    // before the argument was copied, the options would be lost.
    config.InitIntParameter(record, 3, 0, 5, 2, record.options);  // its own list
    EXPECT_EQ(record.options.size(), 3u);
    EXPECT_TRUE(record.modified);
    EXPECT_EQ(record.value, 2);
    // The change of kind empties the option list, and a null text is stored as an empty one.
    config.InitTextParameter(record, 3, 1, 9, nullptr);
    EXPECT_EQ(record.kind, ParamText);
    EXPECT_TRUE(record.options.empty());
    EXPECT_STREQ(record.text, "");
    EXPECT_TRUE(record.modified);
}

TEST(InstrumentConfig, AssignmentCopiesRecordsAndKeepsTheClass)
{
    kzb_cfg_62xx source;
    int32_t two = 2;
    source.SetValueFromInt(3, &two);
    source.SetValueFromText(12, "1.5");
    kzb_cfg_68xx target;
    target = source;
    // typeid reports the class of the object itself when it is applied to a reference to a
    // polymorphic base.
    instrument_config& base = target;
    EXPECT_EQ(typeid(base), typeid(kzb_cfg_68xx));
    // Four options came from the KZB62 object; the KZB68 class itself has three here.
    EXPECT_EQ(target.GetParameter(3)->options.size(), 4u);
    EXPECT_EQ(target.GetDisplayString(3), "Slave");
    EXPECT_EQ(target.GetValueString(12), "1.5");
    EXPECT_EQ(target.GetParameter(215)->index, 0);  // 62xx does not define it
    EXPECT_EQ(target.GetParameter(215)->kind, ParamInteger);
    // Emptying the list in the copy must not reach the source, so the two share no list.
    target.SetOptions(3, {});
    EXPECT_EQ(source.GetParameter(3)->options.size(), 4u);
}

TEST(InstrumentConfig, FillOptionComboListsTheOptionsAndSelectsTheValue)
{
    // The combo messages need a real window. It has no parent and is never shown, and the test
    // destroys it at the end.
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 200, 200, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(combo, nullptr);
    kzb_cfg_68xx config;
    int32_t two = 2;
    config.SetValueFromInt(13, &two);
    config.FillOptionCombo(combo, 13);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 2);
    char text[64] = {};
    SendMessageA(combo, CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Window");

    // The six entries of the first call must be gone, so filling also clears the box.
    config.FillOptionCombo(combo, 12);  // a text parameter has no options
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
    DestroyWindow(combo);
}

TEST(InstrumentConfig, FormatDoubleUsesSixSignificantDigits)
{
    EXPECT_EQ(FormatDouble(3), "3");
    EXPECT_EQ(FormatDouble(0.5), "0.5");
    EXPECT_EQ(FormatDouble(7500), "7500");
    // Seven digits exceed the precision, so the value is rounded and changes to exponent form.
    EXPECT_EQ(FormatDouble(1234567), "1.23457e+06");
}

TEST(ConfigPools, SeriesCodeSelectsThePoolObject)
{
    // Slot, series code and screen group select the object. Several codes can lead to one pool: 5,
    // 0 and 7 all give a KZB68 object. The KZB64 pool has two objects per slot, so slot 3 with
    // group 1 is 3 * 2 + 1 = 7. Slots outside 0 to 3 give null.
    const struct {
        int slot;
        uint32_t series;
        int group;
        instrument_config* expected;
    } cases[] = {
        {0, 5, 0, &Kzb68xxConfigs[0]},  {1, 0, 0, &Kzb68xxConfigs[1]},  {3, 7, 0, &Kzb68xxConfigs[3]},
        {2, 4, 0, &Kzb65xxConfigs[2]},  {1, 2, 0, &Kzb62xxConfigs[1]},  {1, 3, 0, &Kzb62xxConfigs[1]},
        {0, 1, 0, &Kzb61xxConfigs[0]},  {3, 6, 0, &Kzb61xxConfigs[3]},  {2, 16, 0, &Kzb64xxConfigs[4]},
        {2, 16, 1, &Kzb64xxConfigs[5]}, {3, 16, 1, &Kzb64xxConfigs[7]}, {-1, 5, 0, nullptr},
        {4, 5, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + "/" + std::to_string(c.series) + "/" + std::to_string(c.group));
        EXPECT_EQ(PoolConfigFor(c.slot, c.series, c.group), c.expected);
    }
    // The pool elements are of the derived class itself, with its own parameter definitions.
    EXPECT_EQ(typeid(Kzb64xxConfigs[7]), typeid(kzb_cfg_64xx));
    EXPECT_EQ(Kzb61xxConfigs[2].GetDisplayString(141), "Disabled");
}

TEST(ConfigPools, ScreenGroupObjectsStartAlikeAndChangeApart)
{
    kzb_cfg_64xx group0, group1;
    // Compares every record of the first array, so that a difference seen later can only come from
    // the setters.
    for (int id = 0; id < 256; ++id) EXPECT_EQ(group0.GetValueString(id), group1.GetValueString(id)) << id;
    int32_t three = 3;
    group0.SetValueFromInt(23, &three);
    EXPECT_EQ(group0.GetDisplayString(23), "1+2+3+4+5+6");
    EXPECT_EQ(group1.GetDisplayString(23), "1+2+3 : 4+5+6");
    int32_t four = 4;  // within the range, beyond the texts
    group1.SetValueFromInt(23, &four);
    EXPECT_EQ(group1.GetDisplayString(23), "");
}

}  // namespace
