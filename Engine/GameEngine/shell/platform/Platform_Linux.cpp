/*
 * Implements the platform operations with SDL, environment variables, a settings store and the
 * services seam. The constructor settles the working folder and registers an SDL event watch,
 * which records presses until IsKeyPressed reads and clears them. Settings are kept as strings
 * under key paths below one root, while achievements, stats and presence are passed straight to
 * the services. Several steps depend on whether the engine is restarting, because the folder and
 * the services carry over from one run to the next.
 */
#include "shell/platform/Platform_Linux.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sched.h>
#include <SDL.h>

#include "core/console/ConsoleBase.h"
#include "Platform/PosixFileSystem.h"
#include "Platform/ProcessSpawn.h"
#include "shell/GameEngine.h"
#include "shell/platform/SdlVirtualKeys.h"
#include "shell/platform/SettingsStore.h"
#include "shell/platform/VirtualKeys.h"
#include "shell/seams/ServicesSeam.h"

// The table is indexed directly by scancode, so a build against an SDL with more codes stops here.
static_assert(SDL_NUM_SCANCODES <= 512, "the pressed-key table holds every scancode");

Platform_Linux::Platform_Linux()
{
    // A restart skips this and reuses the folder found earlier.
    if (!GameEngine::IsRestarting()) {
        // The engine's form: backslashes, with one at the end. The process's
        // folder is a host path, whose own backslashes stay its bytes.
        String directory = String(PosixFileSystem::NormalizeEngine(
            std::string_view(sWorkingDirectoryOverride.data(), sWorkingDirectoryOverride.size())));
        if (directory.empty()) {
            if (char* current = ::get_current_dir_name()) {
                directory = String(PosixFileSystem::ToEngine(current));
                // The buffer was allocated with malloc, so it needs free, not delete.
                std::free(current);
            }
        }
        // The empty test must come first, as back() needs a character. If no folder was found, the
        // result is a lone backslash.
        if (directory.empty() || directory.back() != '\\')
            directory += '\\';
        sWorkingDirectory = directory;
    }
    mResourcePath = sWorkingDirectory;
    SDL_AddEventWatch(&WatchEvents, this);
}

Platform_Linux::~Platform_Linux()
{
    // Takes the same function and pointer as the registration; otherwise SDL would go on calling
    // with a deleted object.
    SDL_DelEventWatch(&WatchEvents, this);
    // Skipped in a restart, like the startup in StartExternalPlatforms, so the services are
    // neither closed nor started again between runs.
    if (!GameEngine::IsRestarting())
        ServicesSeam::Get().SteamAchieveShutdown();
}

// Uses the executable's file name where SectionKeyPath has a section; the player's language is
// read from here.
String Platform_Linux::GetInstallerKeyPath()
{
    return String(SettingsStore::kRootKey) + "\\" + GameEngine::GetExecutableFileName();
}

String Platform_Linux::SectionKeyPath(const String& section)
{
    return String(SettingsStore::kRootKey) + "\\" + section;
}

void Platform_Linux::OpenURL(const String& url)
{
    // Only links a browser or mail program should open: never a local file,
    // a program or an option of xdg-open itself.
    static const char* const kSchemes[] = {"http://", "https://", "mailto:"};
    bool allowed = false;
    for (const char* scheme : kSchemes)
        if (url.size() > std::strlen(scheme) && String(url.substr(0, std::strlen(scheme))).IsEqualNoCase(scheme))
            allowed = true;
    // A control character anywhere overrules a good scheme. Taken as unsigned, UTF-8 bytes from
    // 0x80 up do not turn negative and fall below 0x20.
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F)
            allowed = false;
    if (!allowed) {
        // Shown without its control characters, so it stays one line.
        String shown = url;
        for (char& c : shown)
            if ((unsigned char)c < 0x20 || c == 0x7F)
                c = '?';
        ConsolePrintf(0, nullptr, "OpenURL: \"%s\" was not opened: only http, https and mailto links are.\n",
                      shown.c_str());
        return;
    }
    // One argument, no shell: nothing in the link is read as a command.
    GetHooks().mpSpawn({"xdg-open", url.ToStdString()});
}

void Platform_Linux::RequestRestart()
{
    GameEngine::RequestRestart();
}

String Platform_Linux::GetVersionString()
{
    String version;
    GameEngine::ReadFileVersion(version);
    return version;
}

// The first variable that is not empty decides. With LC_ALL empty, LC_MESSAGES unset and LANG
// "de_DE.UTF-8", the part kept is "de", which gives German.
int Platform_Linux::GetSystemLanguage()
{
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = std::getenv(name);
        if (value && value[0] != '\0')
            break;
    }
    // Null only when LANG, the last one tried, is unset. An empty LANG gets past this, matches no
    // language below and ends as English too.
    if (!value)
        return eLanguage_English;
    // "de_DE.UTF-8", "fr", "it_IT@euro": the language is the part before '_', '.' or '@'.
    String language(value, std::strcspn(value, "_.@"));
    language.ToLower();
    if (language == "de")
        return eLanguage_German;
    if (language == "es")
        return eLanguage_Spanish;
    if (language == "fr")
        return eLanguage_French;
    if (language == "it")
        return eLanguage_Italian;
    return eLanguage_English;
}

String Platform_Linux::GetLanguageSetting()
{
    String language;
    if (RegistryReadString(GetInstallerKeyPath(), "Language", language))
        return language;
    return Platform::GetLanguageSetting();
}

// Reports a key that is down now or was pressed since the last call, so a tap between two calls is
// not lost: the first call returns true, the next false.
bool Platform_Linux::IsKeyPressed(int inputCode)
{
    const int virtualKey = InputCodeToVirtualKey(inputCode);
    if (virtualKey == 0)
        return false;
    if (const int button = MouseButtonForVirtualKey(virtualKey)) {
        const bool down = (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON(button)) != 0;
        // Cleared even while the button is down, or the same press would be reported once more
        // after its release.
        const bool pressed = mPressedButtons[button].exchange(false);
        return down || pressed;
    }
    SDL_Scancode scancodes[kMaxScancodesPerKey];
    const int count = ScancodesForVirtualKey(virtualKey, scancodes);
    int stateCount = 0;
    const Uint8* state = SDL_GetKeyboardState(&stateCount);
    bool result = false;
    // No early exit: every scancode of the key must have its recorded press cleared, or a leftover
    // one would show up in a later call.
    for (int i = 0; i < count; ++i) {
        const int code = scancodes[i];
        const bool down = state && code < stateCount && state[code] != 0;
        const bool pressed = mPressedScancodes[code].exchange(false);
        result = result || down || pressed;
    }
    return result;
}

// SDL calls this as events arrive, possibly on another thread, so it only sets atomic flags and
// leaves the rest to IsKeyPressed.
int Platform_Linux::WatchEvents(void* platform, SDL_Event* event)
{
    auto* self = static_cast<Platform_Linux*>(platform);
    if (event->type == SDL_KEYDOWN) {
        const int code = event->key.keysym.scancode;
        // Code 0 is SDL's unknown key and is not recorded.
        if (code > 0 && code < kScancodeCount)
            self->mPressedScancodes[code].store(true);
    } else if (event->type == SDL_MOUSEBUTTONDOWN) {
        const int button = event->button.button;
        if (button > 0 && button < kMouseButtonCount)
            self->mPressedButtons[button].store(true);
    }
    // SDL ignores the result of an event watch.
    return 1;
}

bool Platform_Linux::ShowCursor(bool show)
{
    GameEngine::SetSystemCursorShown(show);
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    return GameEngine::IsSystemCursorShown();
}

bool Platform_Linux::RegistrySetIntValue(const String& section, const String& name, int value)
{
    // Room for any int: the longest, -2147483648, has 11 characters. No terminator is written, so
    // the length comes from the returned end pointer.
    char text[16];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return RegistryWriteString(SectionKeyPath(section), name, String(text, result.ptr));
}

bool Platform_Linux::RegistrySetValue(const String& section, const String& name, const String& value)
{
    return RegistryWriteString(SectionKeyPath(section), name, value);
}

// Reads the same paths both setters write to; a number stored as 42 is kept there as the text
// "42".
bool Platform_Linux::RegistryGetValue(const String& section, const String& name, String& out)
{
    return RegistryReadString(SectionKeyPath(section), name, out);
}

void Platform_Linux::UnlockAchievement(const String& name)
{
    ServicesSeam::Get().SteamAchieveSetAchievement(name);
}

void Platform_Linux::SetStatInt(const String& name, int value)
{
    ServicesSeam::Get().SteamAchieveSetStatInt(name, value);
}

void Platform_Linux::SetStatFloat(const String& name, float value)
{
    ServicesSeam::Get().SteamAchieveSetStatFloat(name, value);
}

bool Platform_Linux::GetStatInt(const String& name, int& out)
{
    return ServicesSeam::Get().SteamAchieveGetStatInt(name, out);
}

bool Platform_Linux::GetStatFloat(const String& name, float& out)
{
    return ServicesSeam::Get().SteamAchieveGetStatFloat(name, out);
}

void Platform_Linux::ResetStatsAndAchievements(bool achievementsToo)
{
    ServicesSeam::Get().SteamAchieveResetAllStats(achievementsToo);
}

void Platform_Linux::StartExternalPlatforms()
{
    // Pinning the main thread only crowds the first core here; a setting keeps it.
    const char* pin = std::getenv("VELMORA_PIN_MAIN_THREAD");
    // Only the exact value "1" turns pinning on.
    if (pin && std::strcmp(pin, "1") == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        // The mask holds core 0 alone. Process id 0 in the call means the calling thread, and
        // threads it creates afterwards inherit the mask.
        CPU_SET(0, &set);
        ::sched_setaffinity(0, sizeof(set), &set);
    }
    if (!GameEngine::IsRestarting())
        ServicesSeam::Get().SteamCreateStartup();
}

void Platform_Linux::ShowAchievementsUI()
{
    ServicesSeam::Get().SteamActivateOverlay("achievements");
}

void Platform_Linux::SetRichPresence(const String& key, const String& value)
{
    ServicesSeam::Get().SteamAchieveSetRichPresence(key, value);
}

void Platform_Linux::DebugPrint(const char* text)
{
    // Null is skipped because fputs requires a string. No newline is added; the text brings its
    // own.
    if (text)
        std::fputs(text, stderr);
}
