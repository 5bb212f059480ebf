#pragma once

#include "core/seams/LibraryInstall.h"
#include "media/input/Cursor.h"
#include "media/input/InputInstall.h"

namespace input_test {

// The input room's seam and rows installed for the object's lifetime, over
// whatever was installed before; cursor 0 made, and every cursor gone after.
class ScopedInput {
public:
    ScopedInput()
    {
        RegisterInputTypes();
        mInstall.Install();
        InstallInput(mInstall);
    }
    ~ScopedInput()
    {
        Reset();
        mInstall.Uninstall();
    }
    ScopedInput(const ScopedInput&) = delete;
    ScopedInput& operator=(const ScopedInput&) = delete;

    // No cursor, one cursor mode: as before start-up.
    static void Reset()
    {
        Cursor::DeleteAll();
        Cursor::SetMultipleEnabled(false);
    }

private:
    LibraryInstall mInstall;
};

} // namespace input_test
