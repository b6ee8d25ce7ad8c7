#pragma once
// The panel's pages, each one builder and one layout for every series group
// that shares it: the page specs hold a column per group where the groups'
// positions differ, and the layouts read the group where their rows differ.
#include <windows.h>

void BuildAcquPage(HWND panel);
void LayoutAcquPage();
void BuildAdvancedAcquPage(HWND panel);
void LayoutAdvancedAcquPage();
void BuildCouplingPage(HWND panel);
void LayoutCouplingPage();
void BuildRangePage(HWND panel);
void LayoutRangePage();
void BuildDataLogPage(HWND panel);
void LayoutDataLogPage();
void BuildAppOptionsPage(HWND panel);
void LayoutAppOptionsPage();
void BuildAuxPage(HWND panel);
void LayoutAuxPage();
void BuildSystemPage(HWND panel);
void LayoutSystemPage();

void BuildRmsVoltmeterPage(HWND panel);
void LayoutRmsVoltmeterPage();
void BuildPhaseMeterPage(HWND panel);
void LayoutPhaseMeterPage();
void BuildPowerAnalyzerPage(HWND panel);
void LayoutPowerAnalyzerPage();
void BuildPowerAnalyzerMorePage(HWND panel);
void LayoutPowerAnalyzerMorePage();
void BuildImpedanceAnalyzerPage(HWND panel);
void LayoutImpedanceAnalyzerPage();
void BuildPowerIntegratorPage(HWND panel);
void LayoutPowerIntegratorPage();
void BuildHarmonicAnalyzerPage(HWND panel);
void LayoutHarmonicAnalyzerPage();
void BuildOscilloscopePage(HWND panel);
void LayoutOscilloscopePage();
void BuildFluctuatingHarmonicsPage(HWND panel);
void LayoutFluctuatingHarmonicsPage();
void BuildFlickermeterPage(HWND panel);
void LayoutFlickermeterPage();

// Whether the Range page ranges each phase of the wiring on its own.
bool RangePhasesIndependent();

// The first and last phase of a wiring on the current instrument, as the
// group counts them.
void WiringPhaseSpan(int wiring, int* first, int* last);
