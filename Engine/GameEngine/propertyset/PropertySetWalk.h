#pragma once

#include "propertyset/PropertySet.h"

// Marks a set as being walked for the walk's duration; a set met again inside
// its own walk (a cycle) is treated as holding nothing.
class PropertySetWalk {
public:
    explicit PropertySetWalk(PropertySet& set) : mSet(set), mbEntered(!set.mbVisiting) { set.mbVisiting = true; }
    ~PropertySetWalk()
    {
        if (mbEntered)
            mSet.mbVisiting = false;
    }
    bool Entered() const { return mbEntered; }

private:
    PropertySet& mSet;
    bool mbEntered;
};

// Calls visit(set, handle) for each available parent in list order, under a
// walk guard; stops at the first call that answers true and returns true then.
// A set already inside its own walk (a cycle) visits nothing.
template <class Visit>
bool ForEachAvailableParent(PropertySet& set, Visit&& visit)
{
    PropertySetWalk walk(set);
    if (!walk.Entered())
        return false;
    for (Handle<PropertySet>& parent : set.mParentList)
        if (PropertySet* p = parent.GetObject(); p && visit(*p, parent))
            return true;
    return false;
}
