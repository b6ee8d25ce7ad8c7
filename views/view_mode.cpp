/*
 * Holds the view mode shared by the views, initially the value tables.
 */
#include "views/view_mode.h"

int32_t MeasureViewMode = kViewRealTime;
