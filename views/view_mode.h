#pragma once
// What the measure view shows: the value tables, the trend graphs or the
// results list. Read by the results panels when they paint.
#include <cstdint>

constexpr int32_t kViewRealTime = 0;  // "REAL TIME": each panel's latest values
constexpr int32_t kViewGraph = 1;     // "GRAPH": each panel's trend graph
constexpr int32_t kViewLog = 2;       // "LOG": the results list instead of the panels

extern int32_t MeasureViewMode;
