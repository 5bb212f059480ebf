/*
 * Finds script files, turns them into Lua chunks and runs them. LoadScriptFile opens the stored
 * form or else the plain one, reads it whole into a ScriptFileBuffer, deciphers it there and lets
 * lua_load take it through ReadWholeChunk. It leaves one value on the stack, the compiled function
 * or a message, and its status tells which. DoLoad gets its chunk from luaL_loadfile, runs it
 * under lua_pcall and notes the outcome in sRuntimeState, where RequestLoad also leaves its
 * pending name.
 */
#include <cerrno>
#include <cstring>

#include "core/memory/Heap.h"
#include "core/memory/TempHeap.h"
#include "core/thread/Thread.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSysBase.h"
#include "lauxlib.h"
#include "lua.h"
#include "resource/ObjCacheMgr.h"
#include "script/loading/ScriptCipher.h"
#include "script/ScriptManager.h"
#include "script/state/ScriptConsole.h"

namespace {

// The whole file handed to lua_load in one piece.
struct ChunkReader {
    const char* mpData;
    size_t mSize;
    bool mbRead;
};

// lua_load keeps asking until it gets null or a size of zero, so mbRead makes the second call end
// the chunk. An empty file ends at the first call.
const char* ReadWholeChunk(lua_State*, void* data, size_t* size)
{
    auto* reader = static_cast<ChunkReader*>(data);
    if (reader->mbRead || reader->mSize == 0) {
        *size = 0;
        return nullptr;
    }
    reader->mbRead = true;
    *size = reader->mSize;
    return reader->mpData;
}

// Room for a file and its terminating zero: the main thread's scratch block,
// lent whole while the load lasts, when it is free and large enough, else the
// main heap. Null for a negative size or when the heap refuses.
class ScriptFileBuffer {
public:
    explicit ScriptFileBuffer(int size)
    {
        if (size < 0)
            return;
        // One byte more for the zero: a file of 100 bytes needs 101, an empty one still needs 1.
        const size_t bytes = static_cast<size_t>(size) + 1;
        if (Thread::IsMainThread() && !TempHeap::IsLocked() && TempHeap::GetFreeSize() >= bytes) {
            mpData = static_cast<char*>(TempHeap::LockRemaining());
            mbScratch = mpData != nullptr;
        }
        if (!mpData)
            mpData = static_cast<char*>(Heap::Alloc(bytes));
    }
    ~ScriptFileBuffer()
    {
        // The two sources are given back differently, so mbScratch must tell which one mpData came
        // from.
        if (mbScratch)
            TempHeap::Unlock();
        else
            Heap::Free(mpData);
    }
    // A copy would unlock or free the same block a second time.
    ScriptFileBuffer(const ScriptFileBuffer&) = delete;
    ScriptFileBuffer& operator=(const ScriptFileBuffer&) = delete;

    char* GetData() const { return mpData; }

private:
    char* mpData = nullptr;
    bool mbScratch = false;
};

FileInterface* OpenScript(const String& name)
{
    FileSysBase* fileSys = FileSysBase::GetRoot();
    return fileSys && fileSys->ExistFile(name) ? fileSys->OpenFile(name, FileInterface::eModeRead) : nullptr;
}

// Pushes the message, then takes out the chunk name beneath it, so the caller finds the message
// alone. An error of 0 is worded as ENOENT.
int CannotRead(lua_State* L, int nameIndex, const char* name, int error)
{
    lua_pushfstring(L, "cannot read %s: %s", name, std::strerror(error ? error : ENOENT));
    lua_remove(L, nameIndex);
    return LUA_ERRFILE;
}

} // namespace

int ScriptManager::LoadScriptFile(lua_State* L, const char* name)
{
    const int nameIndex = lua_gettop(L) + 1;
    if (!name) {
        // No standard input for the game's scripts.
        lua_pushliteral(L, "=stdin");
        return CannotRead(L, nameIndex, "stdin", EBADF);
    }
    lua_pushfstring(L, "@%s", name);
    const String plainName(name);
    const String encipheredName = ScriptCipher::EncipheredName(plainName);
    // Cleared so that a failed open cannot report an error left behind by some earlier call.
    errno = 0;
    bool enciphered = true;
    FileInterface* file = OpenScript(encipheredName);
    // A plain script loads when its stored form is absent (tools, tests).
    if (!file && encipheredName != plainName) {
        enciphered = false;
        file = OpenScript(plainName);
    }
    if (!file)
        return CannotRead(L, nameIndex, name, errno);
    if (ObjCacheMgr::GetGlobal())
        ObjCacheMgr::GetGlobal()->UpdateLoadProgress();

    const int size = file->GetSize();
    ScriptFileBuffer buffer(size);
    const bool read = buffer.GetData() && file->Read(buffer.GetData(), size) == size;
    // Saved before the file is closed, since closing may change errno.
    const int readError = errno;
    FileSysBase::GetRoot()->CloseFile(file);
    // A failed (negative) size is a failed read, never a buffer of -1 + 1 bytes.
    if (!read)
        return CannotRead(L, nameIndex, name, readError ? readError : EIO);
    // Only the stored form goes through the cipher; plain text would be garbled by it.
    if (enciphered && !ScriptCipher::Decipher(buffer.GetData(), static_cast<size_t>(size)))
        return CannotRead(L, nameIndex, name, ENOKEY);
    buffer.GetData()[size] = '\0';
    ChunkReader reader = {buffer.GetData(), static_cast<size_t>(size), false};
    // The reader lends out the buffer's own bytes, so the buffer must outlive this call. Syntax
    // errors come back as a status with the message on top.
    const int status = lua_load(L, &ReadWholeChunk, &reader, name);
    lua_remove(L, nameIndex);
    return status;
}

// Asks for the stored name only; the plain form that LoadScriptFile falls back on does not count
// here.
bool ScriptManager::ScriptExists(const String& name)
{
    return FileSysBase::GetRoot() && FileSysBase::GetRoot()->ExistFile(ScriptCipher::EncipheredName(name));
}

// Loads nothing itself. There is room for one name, so a later request replaces one still pending.
void ScriptManager::RequestLoad(const String& name, bool loadedFlag)
{
    sRuntimeState.mbLoadedFlag = loadedFlag;
    sRuntimeState.mPendingLoadName = name;
}

bool ScriptManager::DoLoad(const String& name)
{
    lua_State* L = GetState();
    if (!L)
        return false;
    const int top = lua_gettop(L);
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
    // Drops the chunk's results or its error alike. The steps down to the test of ok run after a
    // failed load too.
    lua_settop(L, top);

    // The chunk may have given the globals table metamethods that raise.
    PushGlobal(L, "OnSetupAgent");
    sRuntimeState.mAgentSetupRefs.Add(TakeReference(L));
    PushGlobal(L, "kvSetErrorOnGlobalCreation");
    if (lua_pcall(L, 0, 0, 0) != 0)
        lua_pop(L, 1);

    if (!ok) {
        ScriptConsoleWrite(0, "ScriptOutput", "ScriptManager::DoLoad:\"" + name + "\" failed to load.\n");
        return false;
    }
    // Reached on success only, so a failed load leaves the earlier name standing.
    sRuntimeState.mCurrentScriptName = name;
    return true;
}
