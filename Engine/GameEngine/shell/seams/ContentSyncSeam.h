#pragma once

#include "core/seams/Seam.h"
#include "core/text/String.h"

// Content synchronisation (`SyncFs`).
class ContentSyncSeam : public Seam<ContentSyncSeam> {
public:
    // Takes the manager and sets up its folders (Data, Temp and Meta).
    virtual void Initialize() {}
    // Finishes the running synchronisation or starts the next queued one.
    virtual void Update() {}
    virtual void Clear() {}
    // Whether a synchronized file system of that name is known.
    virtual bool Exists(const String& /*name*/) { return false; }
};
