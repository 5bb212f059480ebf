#pragma once

#include <cstdint>

class PropertySet;

// One search through the parents. Each set it meets is stamped with the
// search's number, so a set reached again through another parent (a diamond
// of shared sets) is passed over: a search ends at its first answer, so a set
// met before gave none, and it would give none again. A search made inside
// another (a nested question) has its own number. Main thread only, like the
// sets.
class PropertySetLookup {
public:
    PropertySetLookup() : mStamp(++sLastStamp) {}
    PropertySetLookup(const PropertySetLookup&) = delete;
    PropertySetLookup& operator=(const PropertySetLookup&) = delete;

    // True the first time this search meets the set (defined with PropertySet).
    bool FirstVisit(PropertySet& set);

private:
    uint64_t mStamp;
    static inline uint64_t sLastStamp = 0;
};
