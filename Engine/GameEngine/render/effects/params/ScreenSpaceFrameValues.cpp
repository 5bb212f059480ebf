/*
 * Owns the single set of values, built on first use.
 */
#include "render/effects/params/ScreenSpaceFrameValues.h"

ScreenSpaceFrameValues& ScreenSpaceFrameValues::Get()
{
    static ScreenSpaceFrameValues values;
    return values;
}
