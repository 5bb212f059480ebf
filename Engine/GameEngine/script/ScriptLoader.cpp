/*
 * Reads Lua scripts through the game's file system and runs them. LoadScriptFile copies a whole
 * file into a heap buffer and compiles it without running it, while DoLoad runs a named script and
 * then keeps a reference to the agent setup function found in the globals. RequestLoad only
 * records a name and a flag, and a later request overwrites an earlier one.
 */
#include <cerrno>
#include <cstring>

#include "core/memory/Heap.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "lauxlib.h"
#include "lua.h"
#include "script/ScriptConsole.h"
#include "script/ScriptManager.h"

namespace {

// The whole file handed to lua_load as one chunk.
struct FileBuffer {
    // Borrowed: LoadScriptFile owns the buffer and frees it once lua_load has returned.
    const char* mpData;
    size_t mSize;
    bool mbRead;
};

// Hands over everything on the first call; the null and zero size on the next call tell lua_load
// that the chunk has ended. An empty file ends at once.
const char* ReadWholeBuffer(lua_State*, void* data, size_t* size)
{
    auto* buffer = static_cast<FileBuffer*>(data);
    if (buffer->mbRead || buffer->mSize == 0) {
        *size = 0;
        return nullptr;
    }
    buffer->mbRead = true;
    *size = buffer->mSize;
    return buffer->mpData;
}

int CannotRead(lua_State* L, int nameIndex, const char* name, int error)
{
    // An error of 0 means nothing set errno, which is reported as a missing file.
    lua_pushfstring(L, "cannot read %s: %s", name, std::strerror(error ? error : ENOENT));
    lua_remove(L, nameIndex);
    return LUA_ERRFILE;
}

} // namespace

String ScriptManager::sPendingLoadName;
bool ScriptManager::sbLoadedFlag = false;
String ScriptManager::sCurrentScriptName;
DCArray<int> ScriptManager::sAgentSetupRefs;

int ScriptManager::LoadScriptFile(lua_State* L, const char* name)
{
    // Remembers where the chunk name will sit, so it can be removed from beneath the result or
    // message pushed after it.
    const int nameIndex = lua_gettop(L) + 1;
    if (!name) {
        // No standard input for the game's scripts.
        lua_pushliteral(L, "=stdin");
        return CannotRead(L, nameIndex, "stdin", EBADF);
    }
    lua_pushfstring(L, "@%s", name);
    FileSysBase* fileSys = gpFileSysBase;
    // Cleared so that a stale value from earlier work is not reported as the reason for this
    // failure.
    errno = 0;
    FileInterface* file =
        fileSys && fileSys->ExistFile(name) ? fileSys->OpenFile(name, FileInterface::eModeRead) : nullptr;
    if (!file)
        return CannotRead(L, nameIndex, name, errno);
    const int size = file->GetSize();
    // A failed size is a failed read, never a buffer of -1 + 1 bytes.
    char* data = size >= 0 ? static_cast<char*>(Heap::Alloc(static_cast<size_t>(size) + 1)) : nullptr;
    // A short read counts as a failure too.
    const bool read = data && file->Read(data, size) == size;
    // Saved before the file is closed and the buffer freed, as either may change errno.
    const int readError = errno;
    fileSys->CloseFile(file);
    if (!read) {
        Heap::Free(data);
        return CannotRead(L, nameIndex, name, readError ? readError : EIO);
    }
    data[size] = '\0';
    FileBuffer buffer = {data, static_cast<size_t>(size), false};
    const int status = lua_load(L, &ReadWholeBuffer, &buffer, name);
    Heap::Free(data);
    lua_remove(L, nameIndex);
    return status;
}

bool ScriptManager::ScriptExists(const String& name)
{
    return gpFileSysBase && gpFileSysBase->ExistFile(name);
}

void ScriptManager::RequestLoad(const String& name, bool loadedFlag)
{
    sbLoadedFlag = loadedFlag;
    sPendingLoadName = name;
}

bool ScriptManager::DoLoad(const String& name)
{
    lua_State* L = GetState();
    if (!L)
        return false;
    bool ok = luaL_loadfile(L, name.c_str()) == 0;
    if (ok) {
        ok = lua_pcall(L, 0, LUA_MULTRET, 0) == 0;
        if (!ok) {
            const char* error = lua_tostring(L, -1);
            String line = "ScriptManager::DoLoad( " + name + " ) Error: ";
            line += error ? error : "";
            line += "\n";
            ScriptConsoleWrite(0, nullptr, line);
        }
    }
    // Empties the whole stack, not just the script's results or error message, so a caller must
    // not keep values there.
    lua_settop(L, 0);

    lua_getfield(L, LUA_GLOBALSINDEX, "OnSetupAgent");
    // Done even when the script failed. The reference lives in the globals table, not the
    // registry, and must be released from there; an undefined function gives LUA_REFNIL, which is
    // added too.
    sAgentSetupRefs.Add(luaL_ref(L, LUA_GLOBALSINDEX));
    lua_getfield(L, LUA_GLOBALSINDEX, "kvSetErrorOnGlobalCreation");
    // A missing function fails here as well; its message is popped and ignored.
    if (lua_pcall(L, 0, 0, 0) != 0)
        lua_pop(L, 1);

    if (!ok) {
        ScriptConsoleWrite(0, "ScriptOutput", "ScriptManager::DoLoad:\"" + name + "\" failed to load.\n");
        return false;
    }
    // Set on success only, so a failed load keeps the previous script's name.
    sCurrentScriptName = name;
    return true;
}
