/*
 * Keeps child sets in linking order and, once there are enough, a hash map from each set to its
 * list position. Lookups go through Find, and changes must reach both containers.
 */
#include "propertyset/PropertySetChildren.h"

PropertySetChildren& PropertySetChildren::operator=(const PropertySetChildren& other)
{
    // Clearing first would empty the source of a self-assignment.
    if (this != &other) {
        Clear();
        for (PropertySet* child : other)
            Add(child);
    }
    return *this;
}

PropertySetChildren::Order::iterator PropertySetChildren::Find(const PropertySet* child)
{
    if (mpIndex) {
        auto it = mpIndex->find(child);
        return it == mpIndex->end() ? mOrder.end() : it->second;
    }
    for (auto it = mOrder.begin(); it != mOrder.end(); ++it)
        if (*it == child)
            return it;
    return mOrder.end();
}

bool PropertySetChildren::Contains(const PropertySet* child) const
{
    auto* self = const_cast<PropertySetChildren*>(this);
    return self->Find(child) != self->mOrder.end();
}

bool PropertySetChildren::Add(PropertySet* child)
{
    if (Find(child) != mOrder.end())
        return false;
    mOrder.PushBack(child);
    if (mpIndex) {
        mpIndex->emplace(child, --mOrder.end());
    } else if (mOrder.size() >= kIndexFrom) {
        // The eighth child is already in the list, so this loop indexes all eight. The index then
        // stays, even below eight, until Clear.
        mpIndex = std::make_unique<std::unordered_map<const PropertySet*, Order::iterator>>();
        for (auto it = mOrder.begin(); it != mOrder.end(); ++it)
            mpIndex->emplace(*it, it);
    }
    return true;
}

bool PropertySetChildren::Remove(const PropertySet* child)
{
    auto it = Find(child);
    if (it == mOrder.end())
        return false;
    // Dropped first, since the index entry holds a position that erasing makes invalid.
    if (mpIndex)
        mpIndex->erase(child);
    mOrder.erase(it);
    return true;
}

void PropertySetChildren::Clear()
{
    mpIndex.reset();
    mOrder.Clear();
}
