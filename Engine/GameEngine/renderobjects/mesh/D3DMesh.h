#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "containers/Callbacks.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/math/BoundingBox.h"
#include "core/math/Sphere.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/math/Z6VertexBufferSample.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/Flags.h"
#include "meta/MetaClassDescription.h"
#include "meta/ToolProps.h"
#include "propertyset/PropertySet.h"
#include "render/buffers/AnimatedVertexOwner.h"
#include "render/buffers/Z6IndexBuffer.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "render/effects/params/SkinningSource.h"
#include "renderobjects/mesh/D3DMeshRecords.h"
#include "renderobjects/mesh/D3DMeshTriangleSet.h"
#include "resource/Handle.h"

class HandleObjectInfo;
class MetaStream;

// The mesh resource (".d3dmesh"): the geometry of one model in an index
// buffer and up to thirteen vertex buffers, its triangle sets, texture
// tables, bone palettes, skinning data and vertex-animation tables. Loading
// creates the device buffers and a property set of keys for the mesh and
// its textures. Copies share the buffers; main thread only.
class D3DMesh : public AnimatedVertexOwner, public SkinningMesh {
public:
    using TriangleSet = D3DMeshTriangleSet;
    using Texture = D3DMeshTexture;
    using BoneEntry = D3DMeshBoneEntry;
    using PaletteEntry = D3DMeshPaletteEntry;
    using SkinningEntry = D3DMeshSkinningEntry;
    using VertexAnimation = D3DMeshVertexAnimation;
    using AnimatedVertexEntry = D3DMeshAnimatedVertexEntry;
    using AnimatedVertexGroupEntry = D3DMeshAnimatedVertexGroupEntry;
    using AnimatedVertexSubGroupEntry = D3DMeshAnimatedVertexSubGroupEntry;
    using PositionSample = Z6VertexBufferSample<Z6PositionSampleData, Z6HeapAllocator>;
    using NormalSample = Z6VertexBufferSample<Z6NormalSampleData, Z6HeapAllocator>;

    // mFlags: which buffer sections follow the members.
    enum : uint32_t {
        eFlagIndexBuffer = 0x1,
        eFlagPosition = 0x2,
        eFlagNormal = 0x4,
        eFlagSmoothNormal = 0x8,
        eFlagBlendWeight = 0x10,
        eFlagBlendIndex = 0x20,
        eFlagUV0 = 0x40,
        eFlagUV1 = 0x80,
        eFlagUV2 = 0x100,
        eFlagUV3 = 0x200,
        eFlagTangent = 0x400,
        eFlagVertexAlpha = 0x800,
        // Each triangle set is bound to one bone, not skinned per vertex.
        eFlagRigidSkinning = 0x20000,
        eFlagCombined = 0x200000,
        eFlagCombinedSys = 0x400000,
        eBufferFlags = 0xFFF | eFlagCombined | eFlagCombinedSys,
    };
    // The vertex buffers in file order.
    enum VertexBufferSlot {
        ePosition,
        eNormal,
        eBlendWeight,
        eBlendIndex,
        eUV0,
        eUV1,
        eUV2,
        eUV3,
        eTangent,
        eVertexAlpha,
        eSmoothNormal,
        eCombined,
        eCombinedSys,
        eVertexBufferSlots
    };
    // What a slot stands for: its flag, the kind a read assigns (-1: the
    // stored one) and the component declared after a load (-1: the stored
    // ones are kept).
    struct SlotInfo {
        uint32_t mFlag;
        int32_t mKind;
        int mComponent;
        uint32_t mCount;
        int32_t mType;
    };
    static const SlotInfo kSlots[eVertexBufferSlots];
    // The effect quality level before any was chosen.
    static constexpr int32_t kNoQualityLevel = 4;
    // The version every written file stores.
    static constexpr int32_t kFileVersion = 2;

    D3DMesh();
    // Shares the source's buffers, samples and property handle.
    D3DMesh(const D3DMesh& other);
    D3DMesh& operator=(const D3DMesh&) = delete;
    ~D3DMesh() override;

    // ---- reflected members, in stored order ----
    String mName;
    int32_t mVersion = 0;
    bool mbDeformable = false;
    bool mbManualSort = true;
    BoundingBox mBoundingBox;
    Sphere mBoundingSphere;
    DCArray<TriangleSet> mTriangleSets;
    DCArray<VertexAnimation> mVertexAnimations;
    DCArray<DCArray<PaletteEntry>> mBonePalettes;
    DCArray<SkinningEntry> mSkinningData;
    DCArray<BoneEntry> mBoneData;
    bool mbLightmaps = false;
    bool mbLowQualityRender = false;
    bool mbVertexAlphaSupport = false;
    bool mbMeshHasVertexAlpha = false;
    int32_t mTriangleStripState = 1;
    bool mbMeshHasSmoothNormalsSupport = false;
    int32_t mAnimatedVertexCount = 0;
    Flags mFlags;
    DCArray<Texture> mDiffuseTextures;
    DCArray<Texture> mDetailTextures;
    DCArray<Texture> mDetailBumpTextures;
    DCArray<Texture> mLightmapTextures;
    DCArray<Texture> mBumpmapTextures;
    DCArray<Texture> mEnvironmentTextures;
    DCArray<Texture> mSpecularTextures;
    DCArray<Texture> mSSSTextures;
    bool mbToonRendering = false;
    bool mbToonLighting = false;
    float mToonOutlineSize = 0.0f;
    float mToonMaxZConstOutlineSize = 0.0f;
    float mToonMinZConstOutlineSize = 0.0f;
    Vector2 mDiffuseScale{1.0f, 1.0f};
    Vector2 mLightMapScale{1.0f, 1.0f};
    Vector2 mDetailScale{1.0f, 1.0f};
    DCArray<AnimatedVertexEntry> mToolAnimatedVertexEntries;
    Map<Symbol, AnimatedVertexGroupEntry> mToolAnimatedVertexGroupEntries;
    ToolProps mToolProps;

    // ---- run time ----
    std::shared_ptr<Z6IndexBuffer> mpIndexBuffer;
    std::shared_ptr<Z6VertexBuffer> mpVertexBuffers[eVertexBufferSlots];
    PositionSample mAnimatedPositions;
    NormalSample mAnimatedNormals;
    Symbol mPropertyKeyPrefix;
    // The box's least and greatest coordinates, widened to at least
    // [-0.5, 0.5]; set on every serialize.
    float mLowExtent = -0.5f;
    float mHighExtent = 0.5f;
    Handle<PropertySet> mhMeshProperties;
    int32_t mEffectQualityLevel = kNoQualityLevel;
    // Told (with the mesh and its description) when the mesh goes away.
    Callbacks mDestroyCallbacks;
    bool mbPalettesBound = false;

    Z6VertexBuffer* GetVertexBuffer(VertexBufferSlot slot) const { return mpVertexBuffers[slot].get(); }
    // Makes an empty buffer in the slot (replacing one held before).
    Z6VertexBuffer& CreateVertexBuffer(VertexBufferSlot slot);
    Z6IndexBuffer& CreateIndexBuffer();

    // mNumVerts of the combined buffer, else of the position buffer, else 0.
    int GetVertexCount() const;
    // Binds every palette entry to the index of the skeleton's bone of the
    // same name (-1 when it has none) and, for rigid skinning, each triangle
    // set's matrix index through its palette; once per mesh. A handle that
    // yields no skeleton binds nothing and leaves the mesh to bind later.
    void BindBonePalettes(HandleBase skeleton);
    // The skinning block's view: binds through the instance's skeleton.
    void BindBonePalettes(SkinningSkeleton& skeleton) override;
    int GetPaletteEntryCount(int palette) const override;
    int GetPaletteBone(int palette, int entry) const override;
    bool HasVertexComponent(int component) const;
    Z6VertexBuffer* GetVertexComponentBuffer(int component) const;
    // The buffer of the texture coordinates a texture of `kind` reads.
    Z6VertexBuffer* GetTexCoordBuffer(int kind) const;
    Sphere GetBoundingSphere() const { return mBoundingSphere; }
    VertexAnimation* FindVertexAnimation(Symbol name);

    // Per-vertex alpha: 1 without an alpha buffer.
    float GetVertexAlpha(int vertex);
    void CreateVertexAlphaBuffer();
    float GetAverageVertexAlpha();
    void AdjustVertexAlpha(const Vector3& center, float radius, float amount);

    // Welds vertices at the same position and gives each the average normal
    // of the faces around the weld, in a new smooth-normal buffer.
    void ComputeSmoothNormals(const uint8_t* positions, uint32_t stride);
    // The reference angles of compressed normals and tangents, two floats a
    // vertex, from 16-bit indices (`indexCount` of them).
    void ComputeNormalFrames(const uint8_t* positions, uint32_t stride, const uint16_t* indices, int32_t indexCount,
                             Vector2* out) const;
    void ComputeTangentFrames(const uint8_t* positions, uint32_t positionStride, const uint8_t* normals,
                              uint32_t normalStride, const uint8_t* texCoords, uint32_t texCoordStride,
                              const uint16_t* indices, int32_t indexCount, Vector2* out) const;

    // Chooses the set's effect features and its 27 effect references at the
    // current effect quality level. Drops the light map of a skinned mesh
    // (or one that is not usable) and turns toon rendering on for a usable
    // toon light texture; both changes stay in the set.
    void SelectTriangleSetEffects(TriangleSet& set);
    // Reselects every set's effects when the effect quality level is no
    // longer the one they were chosen at; the draw calls it first.
    void RefreshEffects();
    // The same two under the names the type descriptions use.
    void SetupTriangleSetDevice(TriangleSet& set) { SelectTriangleSetEffects(set); }
    void RefreshTriangleSets() { RefreshEffects(); }

    // mPropertyKeyPrefix continued with " - " and the key text.
    Symbol MakeKey(const char* keyText) const;
    // Finds the cached "Mesh Properties" set of the mesh's name, or makes it
    // with the mesh's and its textures' keys.
    void CreateMeshProperties();
    // The set's name: the mesh's name in double quotes, then " Mesh Properties".
    static String MeshPropertiesName(const String& meshName);
    // "Mesh " and the name without its extension.
    static Symbol KeyPrefixFor(const String& meshName);

    // AnimatedVertexOwner: the readers hand over decoded positions and normals.
    int GetAnimatedVertexCount() const override { return mAnimatedVertexCount; }
    void SetAnimatedPositions(const uint8_t* data, uint32_t vertexCount, uint32_t stride) override;
    void SetAnimatedNormals(const uint8_t* data, uint32_t vertexCount, uint32_t stride) override;
    const PositionSample& GetAnimatedPositions() const { return mAnimatedPositions; }
    const NormalSample& GetAnimatedNormals() const { return mAnimatedNormals; }

    // Reads or writes the members and the buffer sections. A bad file fails
    // the stream with one "Render" line naming it and the reason.
    bool Serialize(MetaStream& stream);
    // The bytes the cache counts for the mesh: the objects and the
    // system-memory buffer; the device buffers as video memory.
    void RecordSizes(HandleObjectInfo& record) const;

    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription* pClassDescription,
                                                          MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_Lock(void* pObj, MetaClassDescription* pClassDescription,
                                           MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_Unlock(void* pObj, MetaClassDescription* pClassDescription,
                                             MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_WalkHandles(void* pObj, MetaClassDescription* pClassDescription,
                                                  MetaMemberDescription* pContextDescription, void* pUserData);
    // The handles the walk visits, in its order: every triangle set's
    // per-pass effects that are set, then the textures of the tables
    // diffuse, bump map, environment, lightmap, specular, SSS, detail and
    // detail bump.
    template <class Visit>
    void ForEachHandle(Visit&& visit) const
    {
        for (int s = 0; s < mTriangleSets.GetSize(); ++s)
            for (const Handle<Z6EffectBinary>& effect : mTriangleSets[s].mhEffects)
                if (effect.GetHandleObjectInfo())
                    visit(static_cast<const HandleBase&>(effect));
        const DCArray<Texture>* tables[] = {&mDiffuseTextures,  &mBumpmapTextures,   &mEnvironmentTextures,
                                            &mLightmapTextures, &mSpecularTextures,  &mSSSTextures,
                                            &mDetailTextures,   &mDetailBumpTextures};
        for (const DCArray<Texture>* table : tables)
            for (int i = 0; i < table->GetSize(); ++i)
                visit(static_cast<const HandleBase&>((*table)[i].mName));
    }

    static const char* GetMetaTypeName() { return "D3DMesh"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

private:
    bool ReadFailed(MetaStream& stream, const char* reason);
    bool SerializeIndexSection(MetaStream& stream);
    bool SerializeVertexSection(MetaStream& stream, VertexBufferSlot slot, std::vector<Vector3>& positions,
                                std::vector<Vector3>& normals, std::vector<Vector2>& texCoords);
    bool CheckLoaded(MetaStream& stream);
    // One "Render" line per bone palette longer than the effects' skinning
    // takes (the bones past it keep their rest pose); the mesh still loads.
    void ReportLongPalettes(MetaStream& stream) const;
    void CopyAnimated(Z6VertexSampleDataBase* data, const uint8_t* from, uint32_t vertexCount, uint32_t stride);
    void DeclareComponents();
    // The 16-bit indices of the index buffer, when it has them.
    bool CopyIndices16(std::vector<uint16_t>& out) const;
};
