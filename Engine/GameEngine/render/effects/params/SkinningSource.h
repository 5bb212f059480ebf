#pragma once

#include "core/math/Transform.h"
#include "resource/HandleBase.h"

// What skinning reads of an agent's skeleton instance. Skeletons are built
// above the renderer, which installs nothing of them: their owner derives
// from this and hands it to the skinning block.
class SkinningSkeleton {
public:
    virtual ~SkinningSkeleton() = default;

    // Brings the bones up to date for this frame.
    virtual void Update() = 0;
    virtual int GetBoneCount() const = 0;
    // World rotation and position of the agent's node, brought up to date.
    virtual Transform GetAgentWorldTransform() = 0;
    // World rotation and position of a bone's node, brought up to date.
    virtual Transform GetBoneWorldTransform(int bone) = 0;
    // The bone's rest pose.
    virtual Transform GetBoneReferenceTransform(int bone) = 0;
    // The skeleton resource whose joint names meshes bind their palettes to;
    // empty while the instance has none.
    virtual HandleBase GetSkeletonHandle() { return HandleBase(); }
};

// What skinning reads of a mesh: its bone palettes, each a list of skeleton
// bone indices bound by name when the mesh meets a skeleton.
class SkinningMesh {
public:
    virtual ~SkinningMesh() = default;

    virtual void BindBonePalettes(SkinningSkeleton& skeleton) = 0;
    // Entries of a palette; 0 for a palette the mesh does not have.
    virtual int GetPaletteEntryCount(int palette) const = 0;
    // The skeleton bone bound to an entry (any value: the cache checks it).
    virtual int GetPaletteBone(int palette, int entry) const = 0;
};
