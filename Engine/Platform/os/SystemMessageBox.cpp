#include "Platform/os/SystemMessageBox.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "Platform/os/SdlDrivers.h"

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] != '\0';
}

void Print(FILE* stream, const char* caption, const char* text)
{
    if (!stream)
        return;
    std::fprintf(stream, "%s: %s", caption, text);
    const size_t length = std::strlen(text);
    if (length == 0 || text[length - 1] != '\n')
        std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

namespace SystemMessageBox {

bool HasDisplay()
{
    // SDL would try an X11 box whenever DISPLAY is set, whatever driver it
    // was told to use; a headless run must never block on one.
    if (SdlDrivers::IsHeadless(SDL_GetHint(SDL_HINT_VIDEODRIVER)) ||
        SdlDrivers::IsHeadless(std::getenv("SDL_VIDEODRIVER")))
        return false;
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

bool Show(const char* caption, const char* text, Icon icon, FILE* fallback)
{
    caption = caption ? caption : "";
    text = text ? text : "";
    if (HasDisplay()) {
        const Uint32 flags = icon == Icon::Error     ? SDL_MESSAGEBOX_ERROR
                             : icon == Icon::Warning ? SDL_MESSAGEBOX_WARNING
                                                     : SDL_MESSAGEBOX_INFORMATION;
        if (SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) == 0)
            return true;
    }
    Print(fallback, caption, text);
    return false;
}

} // namespace SystemMessageBox
