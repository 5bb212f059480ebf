#pragma once

#include "core/math/Z6VertexBufferSample.h"
#include "core/seams/Seam.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "resource/Ptr.h"

class Agent;
class MetaClassDescription;
class PlaybackController;
class SkinningSkeleton;

// An animated value as a mesh object sees it. The value itself lives with
// animation playback, above the renderer: the mesh only reads its name, kind
// and value type and hands its address on to a mixer.
struct MeshAnimatedValue {
    const void* mpValue = nullptr;
    Symbol mName;
    // The high byte of the value's flag word: 17 to 31 texture parameters,
    // 65 vertex positions, 66 vertex normals.
    int mKind = 0;
    MetaClassDescription* mpValueType = nullptr;
};

using MeshPositionSample = Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>;
using MeshNormalSample = Z6VertexBufferSample<Z6NormalSampleData, Z6HeapAllocator>;

// The mixer that combines the animated values bound to one texture parameter
// or one vertex animation of a mesh. Counted: a texture instance or a
// vertex-animation instance holds it through Ptr, and copies share it.
class MeshAnimationMixer {
public:
    MeshAnimationMixer() = default;
    MeshAnimationMixer(const MeshAnimationMixer&) = delete;
    MeshAnimationMixer& operator=(const MeshAnimationMixer&) = delete;
    virtual ~MeshAnimationMixer() = default;

    // Deletes the mixer when the last reference goes.
    void ModifyRefCount(int delta)
    {
        mRefCount += delta;
        if (delta < 0 && mRefCount <= 0)
            delete this;
    }
    int GetRefCount() const { return mRefCount; }

    virtual void AddValue(const MeshAnimatedValue& value, PlaybackController* controller) = 0;
    virtual bool RemoveValue(const void* value) = 0;
    // Drops every value bound with the controller; false when there was none.
    virtual bool RemoveController(PlaybackController* controller) = 0;
    // The blended result of the values of a float, String or bool mixer: the
    // value, the additive part and the contribution (a mixer of another type
    // leaves them as they are).
    virtual void ComputeFloat(float& /*value*/, float& /*additive*/, float& /*contribution*/) {}
    virtual void ComputeString(String& /*value*/, float& /*contribution*/) {}
    virtual void ComputeBool(bool& /*value*/, float& /*contribution*/) {}
    // The same for the vertex mixers: the sample (handed in sized to the
    // animation's vertex count), the additive sample and the contribution.
    virtual void ComputePositions(MeshPositionSample& /*value*/, MeshPositionSample& /*additive*/,
                                  float& /*contribution*/)
    {
    }
    virtual void ComputeNormals(MeshNormalSample& /*value*/, MeshNormalSample& /*additive*/, float& /*contribution*/) {}

private:
    int mRefCount = 0;
};

// Where mesh objects get their mixers and skeletons: animation playback makes
// mixers from the value type (its CreateAnimationMixer operation) and owns the
// agents' skeleton instances. The stand-in makes no mixer and knows no
// skeleton, so nothing binds or skins until playback installs this seam.
// Main thread only.
class MeshAnimationSeam : public Seam<MeshAnimationSeam> {
public:
    // The mixer of the value type; null when the type has none.
    virtual Ptr<MeshAnimationMixer> CreateMixer(MetaClassDescription* /*valueType*/) { return {}; }
    // The types of the two vertex-animation mixers (position and normal samples).
    virtual Ptr<MeshAnimationMixer> CreatePositionMixer() { return {}; }
    virtual Ptr<MeshAnimationMixer> CreateNormalMixer() { return {}; }
    // The agent's skeleton instance (object data of its node), never made
    // here; null when it has none. Valid until the agent's next pose change.
    virtual SkinningSkeleton* GetSkeletonInstance(Agent& /*agent*/) { return nullptr; }
};
