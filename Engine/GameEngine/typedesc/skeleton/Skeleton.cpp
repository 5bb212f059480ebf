/*
 * Finds a joint by a linear scan, so among duplicate names the lowest index wins.
 */
#include "typedesc/skeleton/Skeleton.h"

int32_t Skeleton::FindEntry(const Symbol& name) const
{
    for (int32_t i = 0; i < mEntries.GetSize(); ++i)
        if (mEntries[i].mJointName == name)
            return i;
    return -1;
}
