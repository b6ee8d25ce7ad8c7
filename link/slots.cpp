#include "link/slots.h"

InstrumentSlot InstrumentSlots[kSlotCount];
