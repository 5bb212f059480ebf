#pragma once

#include <cstdint>

#include "containers/DArray.h"
#include "containers/Map.h"
#include "containers/SArray.h"
#include "core/math/BoundingBox.h"
#include "core/math/Sphere.h"
#include "core/text/Symbol.h"
#include "resource/Handle.h"

class MetaClassDescription;
class PropertySet;
class Z6Texture;

// The small records a mesh keeps beside its geometry, reached as
// D3DMesh::Texture, D3DMesh::BoneEntry and so on.

// One texture the mesh references, with the keys it adds to the mesh's
// property set.
struct D3DMeshTexture {
    Handle<Z6Texture> mName;
    BoundingBox mBoundingBox;
    Sphere mBoundingSphere;
    float mMaxObjAreaPerUVArea = -1.0f;
    bool mbHasLightmap = false;
    bool mbHasNonLightmap = false;
    // The handle's resource name without its extension; set on reading.
    Symbol mBaseNameSymbol;

    // mBaseNameSymbol continued with " - " and the key text.
    Symbol MakeKey(const char* keyText) const;
    // Adds the keys of a texture of `kind` (0 diffuse, 2 bump, 3 environment,
    // 4 detail, 5 detail bump, 6 specular, 7 SSS) to the set.
    void CreateProperties(PropertySet& set, int kind) const;

    static const char* GetMetaTypeName() { return "D3DMesh::Texture"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

struct D3DMeshBoneEntry {
    Symbol mBoneName;
    uint32_t mSkeletonIndex = 0; // not stored
    uint32_t mTextureIndex = 0;

    static const char* GetMetaTypeName() { return "D3DMesh::BoneEntry"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

struct D3DMeshPaletteEntry {
    Symbol mBoneName;
    int32_t mSkeletonIndex = 0; // not stored; filled when bound to a skeleton

    static const char* GetMetaTypeName() { return "D3DMesh::PaletteEntry"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

struct D3DMeshSkinningEntry {
    uint32_t mNumVerts = 0;
    uint32_t mBoneCount = 0;
    uint32_t mTextureIndex = 0;
    SArray<uint16_t, 3> mBoneIndex{};

    static const char* GetMetaTypeName() { return "D3DMesh::SkinningEntry"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

// A named run of vertices that a vertex animation drives.
struct D3DMeshVertexAnimation {
    Symbol mName;
    Map<Symbol, float> mResourceGroupMembership;
    int32_t mStartIndex = 0;
    int32_t mNumVertices = 0;

    static const char* GetMetaTypeName() { return "D3DMesh::VertexAnimation"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

// The tools' bookkeeping of vertex groups: carried through load and save,
// never read by the run time.
struct D3DMeshAnimatedVertexEntry {
    Symbol mGroupName;
    Symbol mSubGroupName;
    DArray<int> mBufferIndices;
    Map<Symbol, float> mResourceGroupMembership;
    int32_t mBufferOffset = -1;

    static const char* GetMetaTypeName() { return "D3DMesh::AnimatedVertexEntry"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

struct D3DMeshAnimatedVertexSubGroupEntry {
    Symbol mName;
    Map<Symbol, float> mResourceGroupMembership;
    DArray<int> mVertexIndices;
    int32_t mVertexOffset = -1;
    int32_t mNumVertices = -1;

    static const char* GetMetaTypeName() { return "D3DMesh::AnimatedVertexSubGroupEntry"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};

struct D3DMeshAnimatedVertexGroupEntry {
    Symbol mName;
    Map<Symbol, D3DMeshAnimatedVertexSubGroupEntry> mSubEntries;
    int32_t mVertexOffset = -1;

    static const char* GetMetaTypeName() { return "D3DMesh::AnimatedVertexGroupEntry"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
