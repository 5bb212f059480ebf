#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "containers/List.h"

class PropertySet;

// The children of one property set (the sets that list it as a parent), each
// once, in the order they linked: the order changes reach them in. A module
// set shared by every agent of a game has thousands, so past a handful an
// index by set keeps adding, finding and removing one child constant-time.
class PropertySetChildren {
public:
    using Order = List<PropertySet*>;

    PropertySetChildren() = default;
    // A copy holds the same children (the index is made again as needed).
    PropertySetChildren(const PropertySetChildren& other) { *this = other; }
    PropertySetChildren& operator=(const PropertySetChildren& other);

    bool empty() const { return mOrder.empty(); }
    uint32_t size() const { return mOrder.size(); }
    Order::const_iterator begin() const { return mOrder.begin(); }
    Order::const_iterator end() const { return mOrder.end(); }
    PropertySet* front() const { return *mOrder.begin(); }

    bool Contains(const PropertySet* child) const;
    // Appends the child; false when it is there already.
    bool Add(PropertySet* child);
    // False when it is not there.
    bool Remove(const PropertySet* child);
    void Clear();

private:
    // Below this many children a walk is as quick as the index.
    static constexpr uint32_t kIndexFrom = 8;

    Order::iterator Find(const PropertySet* child);

    Order mOrder;
    std::unique_ptr<std::unordered_map<const PropertySet*, Order::iterator>> mpIndex;
};
