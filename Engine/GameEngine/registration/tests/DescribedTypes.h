/*
 * Snapshots the linked list of type descriptions, either as a vector in list order or as a set for
 * membership tests. Descriptions made after the call are not in the result.
 */
#pragma once

#include <set>
#include <vector>

#include "meta/MetaClassDescription.h"

namespace registration_test {

// Every description made so far, from the list's head.
inline std::vector<MetaClassDescription*> DescribedInOrder()
{
    std::vector<MetaClassDescription*> list;
    for (MetaClassDescription* d = MetaClassDescription::GetFirstDescription(); d; d = d->mNext)
        list.push_back(d);
    return list;
}

inline std::set<MetaClassDescription*> Described()
{
    const std::vector<MetaClassDescription*> list = DescribedInOrder();
    return std::set<MetaClassDescription*>(list.begin(), list.end());
}

} // namespace registration_test
