#pragma once

#include <cstdint>

#include "core/math/BoundingBox.h"
#include "core/math/Matrix4.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "render/effects/params/Z6EffectParameterInterface.h"

class Agent;
class Camera;
class LightInstance;
class LinearHeap;
class Z6Texture;

// The shadow maps a receiving draw reads (parameter group 5): for each shadow
// light of the scene, the maps of its casters and which of them to use. Its
// variance counts the maps used ("_1SL" to "_7SL"; none for 0 or 8) and adds
// "_LQ" under low-quality shadows. Filled anew for each draw.
class Z6EffectShadowsInterface : public Z6EffectParameterInterface {
public:
    static constexpr int kMaxRecords = 8;
    static constexpr int kMaxMaps = 8;

    struct Record {
        LightInstance* light = nullptr;
        Z6Texture* targets[kMaxMaps] = {};
        int count = 0;
        uint8_t valid[kMaxMaps] = {};
    };

    // The lights of the agent's scene's shadow manager, at most eight, each
    // with its maps; a map is used when `allValid` (deformed geometry, which
    // the shadow cameras' culling cannot judge) or when its shadow camera saw
    // the draw. False when the scene has no shadow light.
    bool SetupShadows(Agent* receiver, const Transform& world, Camera* drawCamera, bool allValid);

    void ComputeHash() override;
    // Per used map m (0 to 7): the matrix from the drawing camera's view space
    // into the map, the shadow camera's view, the light's intensity times
    // the caster's shadow factor, the map, and the shadow direction in the
    // receiver's space; intensity 0 for every map after the used ones.
    void Apply(Z6Effect& effect, const Z6EffectParameters& parameters,
               const RenderInstParameterBlock* previous) const override;
    // The number of maps used: set valid bytes of the records' maps.
    int CountUsedMaps() const;
    // For each used map that the program darkens with (intensity not 0 or
    // less), the matrix Apply gives it: from the drawing camera's view space
    // into the map. Returns their count; 0 without a receiver.
    int GetDarkeningMaps(Matrix4 (&viewToMaps)[kMaxMaps]) const;

    // In the frame heap, gone at its rewind; null when the heap is full.
    static Z6EffectShadowsInterface* New(LinearHeap& heap);

    Agent* agent = nullptr;
    Camera* camera = nullptr;
    Quaternion worldRotation{0.0f, 0.0f, 0.0f, 0.0f};
    Vector3 worldPosition;
    Record records[kMaxRecords];
    int recordCount = 0;
    // The box the drawn vertices lie in, in the space the matrices block's
    // world matrix takes from; set only where that holds (no skinning, no
    // deformation), and read only to leave pixels out of the draw.
    BoundingBox receiverBounds;
    bool hasReceiverBounds = false;

private:
    template <class Visit>
    int ForEachUsedMap(Visit visit) const;
};
