#pragma once

#include "core/seams/Seam.h"

class Agent;
class PlaybackController;

// Movie playback (`MoviePlayer`): what the resource cache, the shell and
// chore binding need of it. The stand-in plays no movie.
class MovieSeam : public Seam<MovieSeam> {
public:
    virtual void UpdateAll() {}
    virtual void PauseAll(bool /*pause*/) {}
    // Releases the idle movies when the cache reclaims memory.
    virtual void Release() {}
    // A chore binding the agent's movie keys: the agent's movie player (made
    // when it has none) holds `controller`, the chore's root controller.
    virtual void SetPlaybackController(Agent& /*agent*/, PlaybackController* /*controller*/) {}
};
