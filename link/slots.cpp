#include "link/slots.h"

InstrumentSlot InstrumentSlots[kSlotCount];

#include <cstring>

void CopyBounded(char* field, size_t size, const char* text)
{
    if (!field || size == 0) return;
    size_t length = text ? strnlen(text, size - 1) : 0;
    memcpy(field, text ? text : "", length);
    field[length] = '\0';
}
