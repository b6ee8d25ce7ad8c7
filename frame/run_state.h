#pragma once
// The run state lives with the logging engine, whose threads set it.
#include "logging/run_state.h"
