#pragma once

#include <string>
#include <vector>

#include "meta/MetaClassDescription.h"

// The names of a description's members, in order.
inline std::vector<std::string> MemberNames(MetaClassDescription* type)
{
    std::vector<std::string> names;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        names.emplace_back(m->mName);
    return names;
}
