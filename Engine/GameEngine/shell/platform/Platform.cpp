/*
 * Manages the life of the process-wide platform object and holds the defaults that need code. The
 * base constructor publishes the object, so CreateInstance only has to build one and give it a job
 * manager sized by the processor count. DestroyInstance deletes it, and the destructor withdraws
 * the pointer.
 */
#include "shell/platform/Platform.h"

#include <cstdio>

#include "core/console/PlatformDebugOutput.h"
#include "core/thread/JobManager_Async.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "shell/platform/Platform_Linux.h"

Platform::Platform()
{
    SetPrefDefaults();
    // The release store pairs with the acquire loads: a thread that sees the pointer also sees the
    // preference defaults written before it.
    spInstance.store(this, std::memory_order_release);
}

Platform::~Platform()
{
    // Only the current object clears the pointer; if a later platform has taken its place, that
    // one stays installed.
    if (spInstance.load(std::memory_order_acquire) == this)
        spInstance.store(nullptr, std::memory_order_release);
    delete mpJobManager;
}

bool Platform::ForwardDebugOutput(const char* text)
{
    Platform* platform = spInstance.load(std::memory_order_acquire);
    if (platform)
        platform->DebugPrint(text);
    return platform != nullptr;
}

void Platform::CreateInstance()
{
    if (GetInstance())
        return;
    Platform* platform = new Platform_Linux();
    SystemInfo info;
    platform->GetSystemInfo(info);
    delete platform->mpJobManager;
    // A platform that leaves the count at 0 still gets a manager for one processor.
    platform->mpJobManager = new JobManager_Async(info.mProcessorCount > 0 ? info.mProcessorCount : 1);
}

void Platform::DestroyInstance()
{
    delete GetInstance();
}

void Platform::GetAchievements(const Ptr<ScriptObject>&)
{
    ScriptRuntimeSeam::Get().LuaPushNil();
}

const char* Platform::GetPlatformTypeName(int type)
{
    static const char* const kNames[] = {"None", "All", "PC", "Wii", "Xbox", "PS3", "Mac", "iPhone", "Android"};
    if (type < 0 || type >= int(sizeof(kNames) / sizeof(kNames[0])))
        return "Unknown";
    return kNames[type];
}

bool Platform::IsConsolePlatform(int type)
{
    return type == ePlatform_Wii || type == ePlatform_Xbox || type == ePlatform_PS3;
}

const String& Platform::GetLanguageName(int index)
{
    static const String kNames[eLanguageCount] = {"english",  "french", "italian",        "german", "spanish",
                                                  "japanese", "dutch",  "simple chinese", "korean"};
    if (index < 0 || index >= eLanguageCount)
        index = eLanguage_English;
    return kNames[index];
}

void Platform::DebugPrintf(const char* format, ...)
{
    char buffer[kDebugPrintfChars + 1];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // A negative result means formatting failed, and nothing is printed. Text that is too long is
    // cut, not dropped: of 2000 characters the first 1023 go out.
    if (written >= 0)
        DebugPrint(buffer);
}

void Platform::DebugPrintfAt(float x, float y, float z, int colour, const char* format, ...)
{
    char buffer[kDebugPrintfChars + 1];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written >= 0)
        DebugPrintAt(x, y, z, colour, buffer);
}
