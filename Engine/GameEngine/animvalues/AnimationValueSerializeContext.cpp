/*
 * Hands out zeroed pieces of an animation's key arena from a running offset, and reports an
 * unreadable value on the console and the stream.
 */
#include "animvalues/AnimationValueSerializeContext.h"

#include <cstring>

#include "core/console/ConsoleBase.h"
#include "meta/MetaStream.h"

uint8_t* AnimationValueSerializeContext::ArenaAlloc(uint32_t n)
{
    const int64_t used = mArenaUsed;
    // The sum is 64-bit so a huge n cannot wrap: 5 takes 8, and 0xFFFFFFFF takes 0x100000000,
    // which never fits.
    const int64_t take = (int64_t(n) + 3) & ~int64_t(3);
    if (used < 0 || used + take > int64_t(mArenaSize) || (n > 0 && !mpArena))
        return nullptr;
    uint8_t* position = mpArena ? mpArena + used : nullptr;
    if (n > 0)
        std::memset(position, 0, size_t(take));
    mArenaUsed = int32_t(used + take);
    return position;
}

void AnimationValueSerializeContext::Refuse(const char* className, const char* reason)
{
    ConsolePrintf(0, nullptr, "%s: %s\n", className, reason);
    if (mpStream)
        mpStream->SetFailed();
}
