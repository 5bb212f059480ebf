#pragma once

class ShadowManager;

// The shadow maps a scene's shadow manager made ready this frame, drawn:
// each caster alone, filed into the scene's render list for its shadow
// camera with no culling and only the shadow-map layer, drawn by one bucket
// into its map over the shared depth buffer (both cleared first, the colour
// to white); the scene's list emptied after each. Main thread only.
class ShadowMapDraw {
public:
    static constexpr int kShadowMapLayer = 10;

    static void DrawShadowMaps(ShadowManager& manager);
};
