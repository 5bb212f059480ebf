/*
 * Inverts the parent-component test, so true means the name may be used.
 */
#include "scriptfunctions/ScriptWritePaths.h"

#include "Platform/os/PosixFileSystem.h"

bool IsScriptWritablePath(std::string_view name)
{
    return !PosixFileSystem::HasParentComponent(name);
}
