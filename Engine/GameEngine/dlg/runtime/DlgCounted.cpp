/*
 * Adjusts the count and deletes the object at zero or below, so nothing may touch the object after
 * its last reference is let go.
 */
#include "dlg/runtime/DlgCounted.h"

void DlgCounted::ModifyRefCount(int delta)
{
    mRefCount += delta;
    if (mRefCount <= 0)
        delete this;
}
