/*
 * Recognises SDL's two screenless drivers by exact, case-sensitive name.
 */
#include "Platform/os/SdlDrivers.h"

#include <cstring>

namespace SdlDrivers {

bool IsHeadless(const char* videoDriver)
{
    return videoDriver && (std::strcmp(videoDriver, "dummy") == 0 || std::strcmp(videoDriver, "offscreen") == 0);
}

} // namespace SdlDrivers
