#pragma once

#include "propertyset/PropertySet.h"

// Marks a set as being walked for the walk's duration; a set met again inside
// its own walk (a cycle) is treated as holding nothing. Following redirect
// targets has a mark of its own: the events a redirected change raises come
// back down to the redirecting set, whose parent walks must then be free.
class PropertySetWalk {
public:
    explicit PropertySetWalk(PropertySet& set, bool PropertySet::*mark = &PropertySet::mbVisiting)
        : mSet(set), mMark(mark), mbEntered(!(set.*mark))
    {
        set.*mark = true;
    }
    ~PropertySetWalk()
    {
        if (mbEntered)
            mSet.*mMark = false;
    }
    bool Entered() const { return mbEntered; }

private:
    PropertySet& mSet;
    bool PropertySet::*mMark;
    bool mbEntered;
};

// Marks a set while a call is forwarded to its redirect target.
class PropertySetRedirect : public PropertySetWalk {
public:
    explicit PropertySetRedirect(PropertySet& set) : PropertySetWalk(set, &PropertySet::mbRedirecting) {}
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

// The same within one search: a parent the search has met already is passed over.
template <class Visit>
bool ForEachAvailableParent(PropertySet& set, PropertySetLookup& lookup, Visit&& visit)
{
    PropertySetWalk walk(set);
    if (!walk.Entered())
        return false;
    for (Handle<PropertySet>& parent : set.mParentList)
        if (PropertySet* p = parent.GetObject(); p && lookup.FirstVisit(*p) && visit(*p, parent))
            return true;
    return false;
}
