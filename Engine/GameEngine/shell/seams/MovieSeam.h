#pragma once

#include "shell/seams/Seam.h"

// Movie playback (`MoviePlayer`).
class MovieSeam : public Seam<MovieSeam> {
public:
    virtual void UpdateAll() {}
    virtual void PauseAll(bool /*pause*/) {}
};
