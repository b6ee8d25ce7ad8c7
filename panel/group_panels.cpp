// The series groups' panels by group.
#include "panel/group_panels.h"

const GroupPanel& GroupPanelOf(SeriesGroup group)
{
    // The other groups' pages come as their tables are written; until then
    // they show nothing but still write a changed Mode.
    static const GroupPanel kOther = [] { GroupPanel g{}; g.highestMode = 6; return g; }();
    switch (group) {
    case SeriesGroup::Kzb68: return Kzb68Panel;
    case SeriesGroup::Kzb65: return Kzb65Panel;
    case SeriesGroup::Kzb62: return Kzb62Panel;
    case SeriesGroup::Kzb61: return Kzb61Panel;
    default: return kOther;
    }
}
