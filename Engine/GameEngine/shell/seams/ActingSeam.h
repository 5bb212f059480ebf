#pragma once

#include "core/seams/Seam.h"

// Acting and style guides.
class ActingSeam : public Seam<ActingSeam> {
public:
    // Clears the acting run-time maps and records.
    virtual void ClearActingRuntimeState() {}
};
