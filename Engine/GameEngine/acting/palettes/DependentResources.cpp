/*
 * Runs the load operation on an object through its type description and, when that fails, asks the
 * same description for a name to put in a console message.
 */
#include "acting/palettes/DependentResources.h"

#include "acting/ActingConsole.h"
#include "animation/chores/AnimOrChore.h"
#include "core/console/ConsoleBase.h"
#include "meta/MetaOperations.h"

bool LoadDependentResources(void* object, MetaClassDescription* type, void* userData)
{
    if (PerformMetaOperation(object, type, nullptr, eMetaOpLoadDependentResources,
                             &MetaOperation_LoadDependentResources, userData) != eMetaOp_Fail)
        return true;
    // The name only serves the message; without a name or a console the failure is silent, but
    // false is still returned.
    String name;
    if (PerformMetaOperation(object, type, nullptr, eMetaOpGetObjectName, &MetaOperation_GetObjectName, &name) ==
        eMetaOp_Succeed)
        if (ConsoleBase* console = ActingConsole())
            *console << "\"" << name.c_str() << "\": Failed to load all dependant resources.\n";
    return false;
}

bool LoadDependentResources(AnimOrChore& value, void* userData)
{
    return LoadDependentResources(&value, GetMetaClassDescription<AnimOrChore>(), userData);
}
