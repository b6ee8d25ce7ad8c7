// The configuration stream, the ten slot files, export and import: every
// class comes back whole through a slot and through an exported file, the
// mismatch question, and damaged or hostile files that change nothing.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "base/seams.h"
#include "base/strings.h"
#include "config/config_stream.h"
#include "config/legacy_upgrade.h"
#include "config/saved_config_dialogs.h"
#include "config/saved_config_ids.h"
#include "config/saved_configs.h"
#include "support/test_env.h"

namespace {

struct ClassCase {
    const char* name;
    int32_t model;
    std::function<std::unique_ptr<instrument_config>()> make;
};

template <typename Class>
std::function<std::unique_ptr<instrument_config>()> Maker()
{
    return [] { return std::make_unique<Class>(); };
}

const ClassCase kClasses[] = {
    {"Kzb68", SeriesKzb68, Maker<kzb_cfg_68xx>()}, {"Kzb65", SeriesKzb65, Maker<kzb_cfg_65xx>()},
    {"Kzb62", SeriesKzb62, Maker<kzb_cfg_62xx>()}, {"Kzb61", SeriesKzb61, Maker<kzb_cfg_61xx>()},
    {"Kzb64", SeriesKzb64, Maker<kzb_cfg_64xx>()},
};

int IdOf(int k) { return k < kParamArraySize ? k : kSecondArrayFirstId + k - kParamArraySize; }

// Gives every defined record a value unlike its default: integers their
// position plus a seed, texts a rotation of awkward ones (empty, blanks
// inside and around, a full 19 characters, a number, a number beyond 32
// bits).
void Scramble(instrument_config& config, int seed)
{
    static const char* const kTexts[] = {"",        "two words",  " lead and trail ", "ABCDEFGHIJKLMNOPQRS",
                                         "-12.5E3", "5000000000"};
    for (int k = 0; k < kStreamEntries; ++k) {
        ConfigParameter& record = *config.GetParameter(IdOf(k));
        if (record.index == 0) continue;
        if (record.kind == ParamInteger)
            record.value = (k * 7 + seed) % 1000 - 3;
        else
            CopyBounded(record.text, kTexts[(k + seed) % std::size(kTexts)]);
        record.modified = 0;
    }
}

void ExpectSameValues(instrument_config& expected, instrument_config& actual, const char* what)
{
    for (int k = 0; k < kStreamEntries; ++k) {
        const ConfigParameter& e = *expected.GetParameter(IdOf(k));
        const ConfigParameter& a = *actual.GetParameter(IdOf(k));
        ASSERT_EQ(e.index, a.index) << what << " record " << k;
        if (e.index == 0) continue;
        if (e.kind == ParamInteger)
            ASSERT_EQ(e.value, a.value) << what << " record " << k;
        else
            ASSERT_STREQ(e.text, a.text) << what << " record " << k;
        ASSERT_TRUE(a.modified) << what << " record " << k << " is not marked for the next write";
    }
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
}

class SavedConfigs : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = MakeTempFolder("saved-configs");
        CopyBounded(ConfigSlotBasePath, (folder_ + "config3").c_str());
    }

    bool SlotExists(int n) const { return FileExists(ConfigSlotPath(n).c_str()); }

    // Saves config (and second) into slot n under the codes.
    void Save(int n, const char* name, instrument_config* config, int32_t model, int32_t shunt,
              instrument_config* second = nullptr)
    {
        SavedConfig saved;
        saved.model = model;
        saved.shunt = shunt;
        CopyBounded(saved.name, name);
        saved.configuration = config;
        saved.second = second;
        ASSERT_TRUE(WriteConfigSlot(saved, n));
    }

    // Delete of slot n asks by the slot's label: No keeps the file, Yes
    // removes it, and the slot, free then, asks nothing more.
    void ExpectDeleteAsksFor(int n, const std::string& label)
    {
        MessageBoxRecorder boxes;
        boxes.answers = {IDNO, IDYES};
        EXPECT_FALSE(DeleteConfigSlot(n, nullptr));
        EXPECT_TRUE(SlotExists(n));
        EXPECT_TRUE(DeleteConfigSlot(n, nullptr));
        EXPECT_FALSE(SlotExists(n));
        ASSERT_EQ(boxes.shown.size(), 2u);
        for (const MessageBoxRecorder::Shown& shown : boxes.shown) {
            EXPECT_EQ(shown.text, "Are you sure you want to delete the config: " + label + " ?");
            EXPECT_EQ(shown.caption, "Delete Config?");
            EXPECT_EQ(shown.type, static_cast<unsigned>(MB_YESNO));
        }
        EXPECT_FALSE(DeleteConfigSlot(n, nullptr));
        EXPECT_EQ(boxes.shown.size(), 2u);
    }

    SlotLoadResult Load(int n, instrument_config* config, int32_t model, int32_t shunt,
                        instrument_config* second = nullptr, bool check = true)
    {
        SavedConfig saved;
        saved.model = model;
        saved.shunt = shunt;
        saved.configuration = config;
        saved.second = second;
        SlotLoadResult result = ReadConfigSlot(saved, n, check, nullptr);
        loadedName_ = saved.name;
        return result;
    }

    // Exports slot n, empties every slot and imports the file back.
    ImportResult ExportAndImport(int n, const std::string& fileName)
    {
        const std::string path = folder_ + fileName;
        EXPECT_EQ(ExportConfigSlot(n, path), ExportOutcome::Written);
        for (int slot = 0; slot < kConfigSlotCount; ++slot) DeleteFileA(ConfigSlotPath(slot).c_str());
        return ImportConfigFile(nullptr, path.c_str(), [] { return -1; });
    }

    std::string folder_;
    std::string loadedName_;
};

TEST_F(SavedConfigs, StreamLayoutOfTheWriter)
{
    kzb_cfg_68xx config;
    int32_t model = 5, shunt = 0;
    std::ostringstream out;
    config.SaveToStream(out, &model, &shunt);
    const std::string text = out.str();
    const std::string mode = std::to_string(config.GetParameter(1)->value);
    const std::string start = "1\r\n5\r\n0\r\n0\r\n1\r\n" + mode + "\r\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    std::string secondArray;
    for (int n = 0; n < kParamArraySize; ++n) secondArray += "0\r\n";
    EXPECT_EQ(text.substr(text.size() - secondArray.size()), secondArray);
}

// Every class, saved into a slot and loaded into a fresh object of its
// class, and through an exported file imported back: all 512 records equal,
// empty and spaced texts included, each marked for the next write.
TEST_F(SavedConfigs, EveryClassComesBackThroughSlotAndExport)
{
    for (const ClassCase& c : kClasses) {
        SCOPED_TRACE(c.name);
        auto original = c.make();
        Scramble(*original, c.model);
        Save(4, c.name, original.get(), c.model, 0);

        auto loaded = c.make();
        ASSERT_EQ(Load(4, loaded.get(), c.model, 0).outcome, SlotLoad::Loaded);
        EXPECT_EQ(loadedName_, c.name);
        ExpectSameValues(*original, *loaded, "slot");

        const ImportResult imported = ExportAndImport(4, std::string(c.name) + ".cfg");
        ASSERT_EQ(imported.outcome, ImportOutcome::Stored);
        EXPECT_EQ(imported.slot, 0);
        EXPECT_EQ(ConfigSlotName(0), c.name);
        auto reloaded = c.make();
        ASSERT_EQ(Load(0, reloaded.get(), c.model, 0).outcome, SlotLoad::Loaded);
        ExpectSameValues(*original, *reloaded, "export");
    }
}

TEST_F(SavedConfigs, DualScreenPairComesBackWholeAndSingleScreenTakesTheFirstGroup)
{
    kzb_cfg_64xx group0, group1;
    Scramble(group0, 1);
    Scramble(group1, 2);
    Save(1, "pair", &group0, SeriesKzb64, 2, &group1);

    kzb_cfg_64xx load0, load1;
    ASSERT_EQ(Load(1, &load0, SeriesKzb64, 2, &load1).outcome, SlotLoad::Loaded);
    ExpectSameValues(group0, load0, "group 0");
    ExpectSameValues(group1, load1, "group 1");

    ASSERT_EQ(ExportAndImport(1, "pair.cfg").outcome, ImportOutcome::Stored);
    kzb_cfg_64xx import0, import1;
    ASSERT_EQ(Load(0, &import0, SeriesKzb64, 2, &import1).outcome, SlotLoad::Loaded);
    ExpectSameValues(group0, import0, "imported group 0");
    ExpectSameValues(group1, import1, "imported group 1");

    // A single-screen slot leaves the second group as it was.
    kzb_cfg_64xx single;
    Scramble(single, 3);
    Save(2, "single", &single, -1, -1);
    kzb_cfg_64xx target0, target1;
    Scramble(target1, 4);
    ASSERT_EQ(Load(2, &target0, SeriesKzb64, 0, &target1).outcome, SlotLoad::Loaded);
    ExpectSameValues(single, target0, "single into group 0");
    EXPECT_FALSE(target1.GetParameter(1)->modified);
}

// A KZB68 export holds texts in records that other classes keep as numbers;
// the import passes it through whole, and each class converts by its own
// record kinds.
TEST_F(SavedConfigs, KZB68ExportImportsWholeAndConvertsByTheTargetsKind)
{
    kzb_cfg_68xx original;
    kzb_cfg_64xx dual;
    int textInOneNumberInOther = -1;
    for (int k = 1; k < kParamArraySize && textInOneNumberInOther < 0; ++k) {
        const ConfigParameter& a = *original.GetParameter(k);
        const ConfigParameter& b = *dual.GetParameter(k);
        if (a.index == k && b.index == k && a.kind == ParamText && b.kind == ParamInteger)
            textInOneNumberInOther = k;
    }
    ASSERT_GT(textInOneNumberInOther, 0) << "no record is text in KZB68 and a number in KZB64";
    // A number beyond 32 bits is the nearer end of the range to the number.
    const std::pair<const char*, int32_t> texts[] = {{"42.5E0", 42}, {"5000000000", INT32_MAX}};
    for (auto [text, number] : texts) {
        SCOPED_TRACE(text);
        Scramble(original, 5);
        original.SetValueFromText(textInOneNumberInOther, text);
        Save(3, "kzb68", &original, SeriesKzb68, 0);
        ASSERT_EQ(ExportAndImport(3, "kzb68.cfg").outcome, ImportOutcome::Stored);

        kzb_cfg_68xx back;
        ASSERT_EQ(Load(0, &back, SeriesKzb68, 0).outcome, SlotLoad::Loaded);
        ExpectSameValues(original, back, "KZB68");

        ASSERT_EQ(Load(0, &dual, SeriesKzb68, 0).outcome, SlotLoad::Loaded);
        EXPECT_EQ(dual.GetParameter(textInOneNumberInOther)->value, number);
    }
}

TEST_F(SavedConfigs, AnIndexThatIsNotTheRecordsOwnChangesNothing)
{
    kzb_cfg_68xx config;
    const ConfigParameter before = *config.GetParameter(13);
    std::string stream = "1\r\n-1\r\n-1\r\n0\r\n";
    for (int k = 1; k < kStreamEntries; ++k) stream += k == 13 ? "82\r\n7\r\n" : "0\r\n";
    std::istringstream in(stream);
    ASSERT_TRUE(config.LoadFromStream(in, nullptr, nullptr, nullptr, true));
    EXPECT_EQ(config.GetParameter(13)->index, 13);
    EXPECT_EQ(config.GetParameter(13)->value, before.value);
    EXPECT_FALSE(config.GetParameter(13)->modified);
}

// A stream as the original writer wrote it (LF line ends here) still reads.
TEST_F(SavedConfigs, SingleWordStreamOfTheOriginalWriterReads)
{
    kzb_cfg_68xx config;
    std::string stream = "1\n5\n0\n0\n1\n3\n";
    for (int k = 2; k < kStreamEntries; ++k) stream += k == 12 ? "12\n0.5\n" : "0\n";
    std::istringstream in(stream);
    int32_t model = 5, shunt = 0;
    ASSERT_TRUE(config.LoadFromStream(in, nullptr, &model, &shunt, false));
    EXPECT_EQ(config.GetParameter(1)->value, 3);
    EXPECT_STREQ(config.GetParameter(12)->text, "0.5");
}

TEST_F(SavedConfigs, TargetMismatchAsksAndCancelLoadsNothing)
{
    kzb_cfg_64xx source;
    Scramble(source, 7);
    Save(0, "dual low", &source, SeriesKzb64, 2);
    kzb_cfg_68xx target;
    Scramble(target, 8);
    kzb_cfg_68xx untouched;
    Scramble(untouched, 8);

    MessageBoxRecorder boxes;
    boxes.answers = {IDCANCEL};
    EXPECT_EQ(Load(0, &target, SeriesKzb68, 0).outcome, SlotLoad::Cancelled);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "The selected configuration file is for a  Low Current, and you are importing to a KZB68 Standard "
              "Current.\n\nLoading a config from the wrong instrument may cause some settings to be wrong\n"
              "Continue anyway?");
    EXPECT_EQ(boxes.shown[0].caption, "Target Mismatch");
    EXPECT_EQ(boxes.shown[0].type, static_cast<unsigned>(MB_OKCANCEL | MB_ICONEXCLAMATION));
    for (int k = 0; k < kParamArraySize; ++k) {
        ASSERT_EQ(target.GetParameter(k)->value, untouched.GetParameter(k)->value) << k;
        ASSERT_FALSE(target.GetParameter(k)->modified) << k;
    }

    struct Case {
        StreamCodes file, target;
        bool asks;
    };
    for (const Case& c : {Case{{1, 0}, {6, 0}, false}, Case{{1, 0}, {5, 0}, true}, Case{{-1, 2}, {5, 0}, true},
                          Case{{-1, -1}, {16, 4}, false}, Case{{3, 4}, {2, 4}, false}})
        EXPECT_EQ(IsTargetMismatch(c.file, c.target), c.asks) << c.file.model << "/" << c.file.shunt;
}

// Damaged and hostile files: the import refuses them with a reason and
// stores nothing; as slot files they load nothing.
TEST_F(SavedConfigs, HostileFilesAreRefusedWithAReasonAndChangeNothing)
{
    kzb_cfg_68xx good;
    std::ostringstream out;
    int32_t model = 5, shunt = 0;
    good.SaveToStream(out, &model, &shunt);
    const std::string valid = out.str();
    const std::string head = "1\r\n5\r\n0\r\n0\r\n1\r\n";  // version, codes, record 0, record 1's index

    struct Case {
        const char* name;
        std::string content;
        StreamStatus status;
    };
    std::string garbage;
    for (int n = 0; n < 5000; ++n) garbage += static_cast<char>((n * 151 + 7) % 256);
    const Case cases[] = {
        {"truncated", valid.substr(0, valid.size() / 2), StreamStatus::Truncated},
        {"empty", "", StreamStatus::NotAStream},
        {"wrong version", "2" + valid.substr(1), StreamStatus::NotAStream},
        {"huge index", head + "2\r\n99999999999999999999\r\n" + valid.substr(head.size() + 5), StreamStatus::BadNumber},
        {"huge value", head + "99999999999\r\n" + valid.substr(valid.find("\r\n", head.size()) + 2),
         StreamStatus::BadNumber},
        {"line of 100 kB", head + std::string(100 * 1024, '7') + "\r\n", StreamStatus::LineTooLong},
        {"binary garbage", garbage, StreamStatus::NotAStream},
        {"legacy record of a wrong size", "old name" + std::string(3000, '\0'), StreamStatus::NotAStream},
        {"NUL in a text", "1\r\n5\r\n0\r\n0\r\n1\r\n2\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n12\r\na" +
                              std::string(1, '\0') + "b\r\n",
         StreamStatus::BadCharacters},
    };
    kzb_cfg_68xx reference;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_ + "hostile.cfg";
        WriteFile(path, c.content);
        const ImportResult result = ImportConfigFile(nullptr, path.c_str(), [] { return 0; });
        EXPECT_EQ(result.outcome, ImportOutcome::Unreadable);
        EXPECT_EQ(result.detail.status, c.status);
        EXPECT_FALSE(DescribeStreamResult(result.detail).empty());
        for (int n = 0; n < kConfigSlotCount; ++n) EXPECT_FALSE(SlotExists(n));

        WriteFile(ConfigSlotPath(6), "name\r\n" + c.content);
        kzb_cfg_68xx target;
        const SlotLoad outcome = Load(6, &target, SeriesKzb68, 0).outcome;
        EXPECT_TRUE(outcome == SlotLoad::Damaged || outcome == SlotLoad::Free);
        EXPECT_EQ(ConfigSlotName(6), "");
        for (int k = 0; k < kParamArraySize; ++k) {
            ASSERT_EQ(target.GetParameter(k)->value, reference.GetParameter(k)->value) << k;
            ASSERT_FALSE(target.GetParameter(k)->modified) << k;
        }
        DeleteFileA(ConfigSlotPath(6).c_str());
    }
}

// A legacy record goes through the upgrade dialog; an export that happens to
// be as long as a legacy record still imports as an export.
TEST_F(SavedConfigs, LegacyRecordsAreToldByContentNotBySize)
{
    int asked = 0;
    int answer = 2;
    SetConfigUpgradeDialogHook([&](HWND, ConfigUpgradeRequest& request) {
        ++asked;
        request.modelCode = SeriesKzb65;
        request.shuntCode = 4;
        return answer;
    });
    std::string record(3092, '\0');
    record.replace(0, 6, "Legacy");
    record.replace(1776, 1, "\x03");  // "Mode" 3
    const std::string old = folder_ + "old bench.cfg";
    WriteFile(old, record);
    EXPECT_EQ(ImportConfigFile(nullptr, old.c_str(), [] { return -1; }).outcome, ImportOutcome::Cancelled);
    EXPECT_FALSE(SlotExists(0));
    answer = 1;
    ASSERT_EQ(ImportConfigFile(nullptr, old.c_str(), [] { return -1; }).outcome, ImportOutcome::Stored);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ConfigSlotName(0), "old bench");
    EXPECT_EQ(ReadFile(ConfigSlotPath(0)).substr(0, 20), "old bench\r\n1\r\n4\r\n4\r\n");
    kzb_cfg_65xx loaded;
    ASSERT_EQ(Load(0, &loaded, SeriesKzb65, 4).outcome, SlotLoad::Loaded);
    EXPECT_EQ(loaded.GetParameter(1)->value, 3);

    for (size_t size : {size_t{2058}, size_t{3092}, size_t{3812}}) {
        std::string stream = "1\r\n-1\r\n-1\r\n0\r\n1\r\n2\r\n";
        for (int k = 2; k < kStreamEntries; ++k) stream += "0\r\n";
        stream.append(size - stream.size(), '\n');
        const std::string path = folder_ + "sized.cfg";
        WriteFile(path, stream);
        const ImportResult result = ImportConfigFile(nullptr, path.c_str(), [] { return -1; });
        EXPECT_EQ(result.outcome, ImportOutcome::Stored) << size;
        EXPECT_EQ(ConfigSlotName(result.slot), "sized") << size;
    }
    EXPECT_EQ(asked, 2);
    SetConfigUpgradeDialogHook({});
}

// The longest name a slot file reads back is the longest that is stored.
TEST_F(SavedConfigs, NamesAreBoundedToWhatTheSlotFileReadsBack)
{
    kzb_cfg_61xx config;
    const std::string longest(kConfigNameMaxLength, 'n');
    Save(0, longest.c_str(), &config, SeriesKzb61, 0);
    EXPECT_EQ(ConfigSlotName(0), longest);
    Save(1, (longest + "xyz").c_str(), &config, SeriesKzb61, 0);
    EXPECT_EQ(ConfigSlotName(1), longest);

    // A file name longer than a name is cut when imported, and still loads.
    const std::string path = folder_ + std::string(150, 'f') + ".cfg";
    ASSERT_EQ(ExportConfigSlot(0, path), ExportOutcome::Written);
    DeleteFileA(ConfigSlotPath(0).c_str());
    ASSERT_EQ(ImportConfigFile(nullptr, path.c_str(), [] { return -1; }).slot, 0);
    EXPECT_EQ(ConfigSlotName(0), std::string(kConfigNameMaxLength, 'f'));

    // A name line longer than that reads as a free slot.
    WriteFile(ConfigSlotPath(2), std::string(kConfigNameMaxLength + 1, 'n') + "\r\n" +
                                     ReadFile(ConfigSlotPath(1)).substr(kConfigNameMaxLength + 2));
    EXPECT_EQ(ConfigSlotName(2), "");
}

TEST_F(SavedConfigs, ImportIntoFullSlotsAsksAndDeleteAsksByName)
{
    kzb_cfg_62xx config;
    for (int n = 0; n < kConfigSlotCount; ++n) Save(n, ("slot " + std::to_string(n)).c_str(), &config, 2, 0);
    const std::string path = folder_ + "incoming.cfg";
    ASSERT_EQ(ExportConfigSlot(9, path), ExportOutcome::Written);

    int asked = 0;
    EXPECT_EQ(ImportConfigFile(nullptr, path.c_str(), [&] { ++asked; return -1; }).outcome, ImportOutcome::Cancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ConfigSlotName(3), "slot 3");
    EXPECT_EQ(ImportConfigFile(nullptr, path.c_str(), [] { return 3; }).outcome, ImportOutcome::Stored);
    EXPECT_EQ(ConfigSlotName(3), "incoming");

    ExpectDeleteAsksFor(5, "slot 5");
}

// A slot file that holds a name but no readable stream is damaged, not
// free: Import passes it over and Delete asks for it by name and removes it.
TEST_F(SavedConfigs, ADamagedSlotIsNeitherFreeNorBeyondDeleting)
{
    kzb_cfg_68xx config;
    const std::string damaged = "Rig 1\r\n1\r\n5\r\n0\r\n0\r\n";  // the stream ends early
    WriteFile(ConfigSlotPath(0), damaged);
    Save(9, "exported", &config, SeriesKzb68, 0);
    const std::string path = folder_ + "incoming.cfg";
    ASSERT_EQ(ExportConfigSlot(9, path), ExportOutcome::Written);

    const ImportResult imported = ImportConfigFile(nullptr, path.c_str(), [] { return -1; });
    EXPECT_EQ(imported.outcome, ImportOutcome::Stored);
    EXPECT_EQ(imported.slot, 1);
    EXPECT_EQ(ReadFile(ConfigSlotPath(0)), damaged);
    EXPECT_EQ(ConfigSlotLabel(0), "Rig 1 - damaged");
    EXPECT_EQ(ConfigSlotLabel(1), "incoming");
    EXPECT_EQ(ConfigSlotLabel(2), "");

    ExpectDeleteAsksFor(0, "Rig 1 - damaged");
}

// The export writes the picked slot with its own codes, whatever instrument
// is current.
TEST_F(SavedConfigs, ExportWritesThePickedSlotWithItsCodes)
{
    kzb_cfg_65xx a;
    kzb_cfg_61xx b;
    Scramble(a, 1);
    Scramble(b, 2);
    Save(0, "a", &a, SeriesKzb65, 4);
    Save(1, "b", &b, SeriesKzb8, 2);
    const std::string path = folder_ + "b.cfg";
    ASSERT_EQ(ExportConfigSlot(1, path), ExportOutcome::Written);
    const std::string slotText = ReadFile(ConfigSlotPath(1));
    EXPECT_EQ(ReadFile(path), slotText.substr(slotText.find("\r\n") + 2));
    EXPECT_EQ(ReadFile(path).substr(0, 9), "1\r\n6\r\n2\r\n");
    EXPECT_EQ(ExportConfigSlot(7, folder_ + "none.cfg"), ExportOutcome::SlotUnreadable);
    EXPECT_EQ(ExportConfigSlot(0, folder_ + "missing\\folder\\a.cfg"), ExportOutcome::FileUnwritable);
}

// The Export Config dialog suggests the slot's name as the file's, with
// "_" for each character a file name cannot hold: the save dialog would
// refuse the name as it stands and nothing would be exported. A final dot
// or blank (which the platform drops, and with it the extension) and a
// device name (which the export refuses to write) are made a file's name
// the same way.
TEST_F(SavedConfigs, ExportSuggestsTheNameWithoutCharactersAFileNameCannotHold)
{
    kzb_cfg_68xx config;
    const struct {
        const char* name;
        const char* suggested;
    } cases[] = {
        {"Rig 1", "Rig 1"},
        {"Rig: \"A\" <1>|2?*", "Rig_ _A_ _1__2__"},
        {"Bench 3/4\\north", "Bench 3_4_north"},
        {"::<>", "____"},
        {"CON", "CON_"},
        {"com1", "com1_"},
        {"NUL .old", "NUL_ .old"},
        {"Rig 2. ", "Rig 2__"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Save(0, c.name, &config, SeriesKzb68, 0);
        std::string suggested;
        SetFileDialogHook([&](OPENFILENAMEA& ofn, bool save) {
            EXPECT_TRUE(save);
            suggested = ofn.lpstrFile;
            CopyBounded(ofn.lpstrFile, ofn.nMaxFile, (folder_ + suggested + ".cfg").c_str());
            return true;
        });
        MessageBoxRecorder boxes;
        HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EXPORT_CONFIG), nullptr,
                                         ExportConfigDlgProc, 0);
        ASSERT_NE(dialog, nullptr);
        HWND list = GetDlgItem(dialog, IDC_EXPORT_CONFIG_LIST);
        ASSERT_EQ(SendMessageA(list, LB_SETCURSEL, 0, 0), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_EXPORT_CONFIG_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        SendMessageA(dialog, WM_COMMAND, IDC_EXPORT_CONFIG_EXPORT, 0);
        DestroyWindow(dialog);
        SetFileDialogHook({});
        EXPECT_EQ(suggested, c.suggested);
        EXPECT_TRUE(boxes.shown.empty());
        const std::string slotText = ReadFile(ConfigSlotPath(0));
        EXPECT_EQ(ReadFile(folder_ + c.suggested + ".cfg"), slotText.substr(slotText.find("\r\n") + 2));
    }
}

}  // namespace
