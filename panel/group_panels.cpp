// The series groups' panels by group.
#include "panel/group_panels.h"

// Picks a group's constant panel by reference; a value without its own case falls back to
// Kzb68Panel.
const GroupPanel& GroupPanelOf(SeriesGroup group)
{
    switch (group) {
    case SeriesGroup::Kzb65: return Kzb65Panel;
    case SeriesGroup::Kzb62: return Kzb62Panel;
    case SeriesGroup::Kzb61: return Kzb61Panel;
    case SeriesGroup::Kzb64: return Kzb64Panel;
    default: return Kzb68Panel;
    }
}
