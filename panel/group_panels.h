#pragma once
// What the panel knows of one series group: its page builders and layouts by
// page, the page of each Mode value, and its command tables. A group without
// a builder for a page shows nothing for it.
#include <windows.h>

#include "panel/command_engine.h"
#include "panel/config_grid.h"

using PageBuilder = void (*)(HWND panel);
using PageLayout = void (*)();

struct GroupPanel {
    PageBuilder builders[kConfigPageCount];
    PageLayout layouts[kConfigPageCount];
    // Whether the group has the Power Analyzer more-options page.
    bool hasMoreOptions;
    // Without it: whether the Advanced Options button on a mode page builds
    // the Power Analyzer page (else it does nothing there).
    bool modeAdvancedShowsPowerAnalyzer;
    // The highest Mode value with a page of its own (6, or 8 in the KZB68
    // group); higher values show the Power Analyzer page.
    int highestMode;
    const PageCommandTable* tables;
    int tableCount;
};

const GroupPanel& GroupPanelOf(SeriesGroup group);

// The page that a Mode value shows in a group (for the KZB61 group's Mode 6
// the series code decides).
int ModePageOf(const GroupPanel& group, SeriesGroup which, int mode, uint32_t seriesCode);

// The groups' panels.
extern const GroupPanel Kzb68Panel;
extern const GroupPanel Kzb65Panel;
extern const GroupPanel Kzb62Panel;
extern const GroupPanel Kzb61Panel;
extern const GroupPanel Kzb64Panel;

// The mode pages every group has, in Mode order; the KZB68 group adds
// Fluctuating Harmonics and Flickermeter.
extern const int kModePageIds[9];
