#include "dlg/graph/DlgObjectSerial.h"

uint64_t DlgObjectSerial::Next()
{
    // Main thread only, as everything in the dialogs.
    static uint64_t sNext = 0;
    return ++sNext;
}
