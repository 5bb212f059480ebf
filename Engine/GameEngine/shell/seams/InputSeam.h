#pragma once

#include "shell/seams/Seam.h"

// Input mappers, the input devices and the cursors.
class InputSeam : public Seam<InputSeam> {
public:
    // Sends the queued raw events to the active input mappers.
    virtual void DispatchEvents() {}
    virtual void DeactivateAll() {}

    // Start-up of the devices and of the platform's mapper table.
    virtual void DirectInputInitialize() {}
    virtual void RawInputInitialize() {}
    virtual void PlatformInputMapperInitialize() {}

    virtual void CursorEnsurePrimaryCursor() {}
    virtual void CursorReleaseAll() {}
    virtual void CursorDeleteAll() {}
    // Normalized window position of a cursor; (0, 0) when it does not exist.
    virtual void CursorGetCursorPosition(int /*index*/, float& x, float& y)
    {
        x = 0.0f;
        y = 0.0f;
    }
};
