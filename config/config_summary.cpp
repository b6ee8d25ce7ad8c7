/*
 * Turns a configuration object into a plain-text listing and saves it to a file the operator
 * picks. ExportConfigSummary chooses the slot and its object, SlotSummaryFileText joins one or two
 * listings, and BuildConfigSummary makes each from the layout and name tables of the object's
 * class. Lines are built with a bare LF and get their CR in one pass at the end, which is why the
 * file is written in binary mode.
 */
#include "config/config_summary.h"

#include <share.h>

#include <cstdio>
#include <cstring>
#include <span>

#include "base/disk_file.h"
#include "base/seams.h"
#include "config/param_tables.h"
#include "config/summary_layouts.h"
#include "link/connection.h"

namespace {

constexpr int kNameWidth = 30;

// The spans only view the layout tables. They stay apart because a series without an oscilloscope
// loses a section of modes, not of main.
struct SummaryLayout {
    std::span<const SummaryEntry> main;
    std::span<const SummaryEntry> modes;
};

SummaryLayout LayoutOf(ConfigClass configClass)
{
    using namespace summary_layouts;
    switch (configClass) {
    case ConfigKzb65: return {kKzb65Main, kKzb65Modes};
    case ConfigKzb62: return {kKzb62Main, kKzb62Modes};
    case ConfigKzb61: return {kKzb61Main, kKzb61Modes};
    case ConfigKzb64: return {kKzb64Main, kKzb64Modes};
    // KZB68 leaves the switch so that a value outside the enumeration gets a layout too.
    case ConfigKzb68: break;
    }
    return {kKzb68Main, kKzb68Modes};
}

// The class of an object; one that is none of the five reads as KZB68, the
// class of every series without one of its own.
ConfigClass ClassOf(instrument_config& config)
{
    if (dynamic_cast<kzb_cfg_65xx*>(&config)) return ConfigKzb65;
    if (dynamic_cast<kzb_cfg_62xx*>(&config)) return ConfigKzb62;
    if (dynamic_cast<kzb_cfg_61xx*>(&config)) return ConfigKzb61;
    if (dynamic_cast<kzb_cfg_64xx*>(&config)) return ConfigKzb64;
    return ConfigKzb68;
}

// The identity as the heading shows it: the "*IDN?" reply without the line
// end it may still carry, so that the heading stays one line.
std::string HeadingIdentity(const char* identity)
{
    std::string text(identity, strnlen(identity, kIdentitySize));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
}

std::string Heading(ConfigClass configClass, const char* identity)
{
    if (configClass != ConfigKzb64) return HeadingIdentity(identity);
    if (*identity == '\0') return "Group 2";
    return HeadingIdentity(identity) + "Group 1";
}

void AppendEntries(std::string& text, std::span<const SummaryEntry> entries, instrument_config& config,
                   const char* const* names)
{
    for (const SummaryEntry& entry : entries) {
        if (entry.id == kSummaryTitle) {
            text += entry.title;
        } else {
            // The id is also the index into the name block, so a layout entry that is not a title
            // needs a name there.
            std::string name = names[entry.id];
            // A longer name is kept whole; one of 12 characters gets 18 blanks.
            if (name.size() < kNameWidth) name.resize(kNameWidth, ' ');
            text += '\t';
            text += name;
            text += '\t';
            text += config.GetDisplayString(entry.id);
        }
        text += '\n';
    }
}

// The per-mode sections without the last one (the oscilloscope).
std::span<const SummaryEntry> WithoutLastSection(std::span<const SummaryEntry> entries)
{
    // Walks back until entries[last - 1] is a title, then drops that title too. With titles at 0
    // and 5 among 9 entries, last stops at 6 and entries 0 to 4 remain. Without a title the result
    // is empty.
    size_t last = entries.size();
    while (last > 0 && entries[last - 1].id != kSummaryTitle) --last;
    return entries.first(last > 0 ? last - 1 : 0);
}

std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // Run this once per text: a second pass would put another CR before each LF.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

std::string BuildConfigSummary(instrument_config& config, const char* identity, uint32_t seriesCode)
{
    const ConfigClass configClass = ClassOf(config);
    const SummaryLayout layout = LayoutOf(configClass);
    const char* const* names = ParamNameBlock(configClass);
    std::string text = Heading(configClass, identity ? identity : "") + '\n';
    AppendEntries(text, layout.main, config, names);
    const bool noScope = configClass == ConfigKzb61 && seriesCode == SeriesKzb8;
    AppendEntries(text, noScope ? WithoutLastSection(layout.modes) : layout.modes, config, names);
    return text;
}

std::string SlotSummaryFileText(const InstrumentSlot& slot, instrument_config& config,
                                instrument_config& secondGroup)
{
    if (slot.seriesCode != SeriesKzb64) return WithCrLf(BuildConfigSummary(config, slot.identity, slot.seriesCode));
    return WithCrLf(BuildConfigSummary(config, slot.identity, slot.seriesCode) +
                    BuildConfigSummary(secondGroup, "", slot.seriesCode));
}

void ExportConfigSummary(HWND owner)
{
    char path[MAX_PATH] = {};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // The literal's own terminator supplies the second NUL that ends the filter list.
    ofn.lpstrFilter = "Text File *.txt\0*.txt\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrDefExt = "txt";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    if (!ShowFileDialog(ofn, true)) return;
    path[sizeof path - 1] = '\0';

    const int index = CurrentSlotIndex >= 0 && CurrentSlotIndex < kSlotCount ? CurrentSlotIndex : 0;
    const InstrumentSlot& slot = InstrumentSlots[index];
    // The dual-screen pool holds two objects per slot, so slot 3 uses 6 and 7. The first group is
    // taken from the pool because SlotConfigs holds just one object per slot.
    instrument_config& config = slot.seriesCode == SeriesKzb64 ? Kzb64xxConfigs[2 * index] : *SlotConfigs[index];
    const std::string text = SlotSummaryFileText(slot, config, Kzb64xxConfigs[2 * index + 1]);

    // Binary mode: the text carries its CR LF pairs already. A file that
    // cannot be created or written is reported, not passed over as written.
    FILE* file = OpenDiskFile(path, "wb", _SH_DENYNO);
    bool written = file != nullptr;
    if (file) {
        written = fwrite(text.data(), 1, text.size(), file) == text.size();
        // fclose writes out what is still buffered, so its failure counts as well. It stands first
        // in the expression so that the file is closed even after a short fwrite.
        written = fclose(file) == 0 && written;
    }
    if (!written) ShowMessageBox(owner, "Unable to export config to that file", "Error", MB_OK);
}
