#pragma once
// The settings that a page control stands for where other settings choose
// it: one rule each, which the page follows when it loads the control and the
// command handling when it stores what the operator chose or typed.
#include "panel/command_engine.h"

// Low Frequency: application 1 ("PWM Motor Drive", in the KZB61 class
// "Lighting Ballast") keeps its own, 73; every other application 11.
int LowFrequencyParam(const PanelContext& context);

// The second scale factor of the torque and speed input: the third one, 87,
// holds for pulsed speed (2) and pulsed (4); else 86. The KZB61 class has
// only 86.
int ScaleFactorParam(const PanelContext& context);

// The frequency that the Frequency Lock keeps: "Dynamic" (2) keeps it in
// Minimum Frequency, 69, except in the KZB61 and KZB64 groups, which edit
// that on the Acquisition page; else 48.
int AdvancedFrequencyParam(const PanelContext& context);

// The Range page's parameter of the phase on show: the phase 1 number, plus
// 152 on sub-page 1 and 176 on sub-page 2.
int RangePhaseParam(int phase1, int subpage);
