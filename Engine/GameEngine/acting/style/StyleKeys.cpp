/*
 * Holds the slot keys as ready-made symbols and hands them out by number.
 */
#include "acting/style/StyleKeys.h"

namespace StyleKeys {
namespace {
// Slot 1 has no digit in its name: IdleKey(1) is "Style Idle" and IdleKey(2) is "Style Idle2". The
// number must be 1 to 5, since it indexes the array unchecked.
const Symbol kIdles[] = {Symbol("Style Idle"), Symbol("Style Idle2"), Symbol("Style Idle3"), Symbol("Style Idle4"),
                         Symbol("Style Idle5")};
const Symbol kGuides[] = {Symbol("Style Guide"), Symbol("Style Guide2"), Symbol("Style Guide3"), Symbol("Style Guide4"),
                          Symbol("Style Guide5")};
const Symbol kUserIdles[] = {Symbol("User Idle 1"), Symbol("User Idle 2"), Symbol("User Idle 3"), Symbol("User Idle 4"),
                             Symbol("User Idle 5")};
} // namespace

Symbol IdleKey(int slot)
{
    return kIdles[slot - 1];
}
Symbol GuideKey(int slot)
{
    return kGuides[slot - 1];
}
Symbol UserIdleKey(int index)
{
    return kUserIdles[index - 1];
}

} // namespace StyleKeys
