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
