#pragma once

#include "core/seams/Seam.h"

// Movie playback (`MoviePlayer`): what the resource cache and the shell
// need of it. The stand-in plays no movie.
class MovieSeam : public Seam<MovieSeam> {
public:
    virtual void UpdateAll() {}
    virtual void PauseAll(bool /*pause*/) {}
    // Releases the idle movies when the cache reclaims memory.
    virtual void Release() {}
};
