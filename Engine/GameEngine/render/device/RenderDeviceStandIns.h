#pragma once

#include <vector>

class Scene;
class Z6RenderTarget;

// What the device layer calls of renderer parts not built yet. Each does
// nothing; the part that builds the real one replaces its body here.

// `ShadowManager::GetShadowTargets` of the scene's shadow manager: every
// shadow-map target of every shadow light, in map order (none yet).
void CollectSceneShadowTargets(Scene& scene, std::vector<Z6RenderTarget*>& out);
// Every vertex declaration of the buffers' declaration map, and the map emptied.
void ReleaseVertexDeclarations();
