/*
 * Asks for each description for the effect of the call alone; the returned pointers are not
 * needed.
 */
#include "resource/ResourceRegistrations.h"

#include "meta/GetMetaClassDescription.h"
#include "resource/HandleBase.h"
#include "resource/HandleObjectInfo.h"
#include "resource/Ptr.h"

void RegisterResourceTypes()
{
    GetMetaClassDescription<HandleObjectInfo>();
    GetMetaClassDescription<HandleBase>();
    GetMetaClassDescription<Ptr<PtrBase>>();
}
