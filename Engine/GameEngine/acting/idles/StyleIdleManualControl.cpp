/*
 * Holds the switch as a file-local flag, reached only through these two functions.
 */
#include "acting/idles/StyleIdleManualControl.h"

namespace {
bool sbManualControl = false;
} // namespace

bool IsStyleIdleManualControl()
{
    return sbManualControl;
}

void SetStyleIdleManualControl(bool on)
{
    sbManualControl = on;
}
