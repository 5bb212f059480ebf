#pragma once

#include "render/screenspace/ProjectionCameras.h"

namespace render_test {

// The renderer's projection cameras for a test: none before it, none left
// after it.
class ScopedProjectionCameras {
public:
    ScopedProjectionCameras() { ProjectionCameras::Clear(); }
    ~ScopedProjectionCameras() { ProjectionCameras::Clear(); }
    ScopedProjectionCameras(const ScopedProjectionCameras&) = delete;
    ScopedProjectionCameras& operator=(const ScopedProjectionCameras&) = delete;
};

} // namespace render_test
