#include "scriptfunctions/ScriptWritePaths.h"

#include "Platform/PosixFileSystem.h"

bool IsScriptWritablePath(std::string_view name)
{
    return !PosixFileSystem::HasParentComponent(name);
}
