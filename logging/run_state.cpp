#include "logging/run_state.h"

volatile int32_t RunState = 0;
volatile int32_t DataMode = 0;
volatile uint8_t HighSpeedMode = 0;
