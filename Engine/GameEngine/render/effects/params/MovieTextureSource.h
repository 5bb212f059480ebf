#pragma once

class Z6Texture;

// A playing movie as the textures block binds it: its three decoded planes.
// Movie playback sits above the renderer and derives from this.
class MovieTextureSource {
public:
    static constexpr int kPlanes = 3;

    virtual ~MovieTextureSource() = default;
    // A movie is open and a frame has been decoded into its planes.
    virtual bool HasFrame() const = 0;
    // Null for a plane not decoded yet.
    virtual Z6Texture* GetPlaneTexture(int plane) = 0;
};
