#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/math/BoundingBox.h"
#include "core/math/Color.h"
#include "core/math/Matrix4.h"
#include "core/math/Sphere.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MathTypeDescriptions.h"
#include "propertyset/KeyCallbackTarget.h"
#include "propertyset/PropertySet.h"
#include "render/buffers/Z6VertexArray.h"
#include "render/buffers/Z6VertexBuffer.h"
#include "render/effects/params/Z6EffectLightsInterface.h"
#include "render/effects/params/Z6EffectMaterialInterface.h"
#include "render/effects/params/Z6EffectTexturesInterface.h"
#include "render/shadows/ShadowCaster.h"
#include "render/textures/Z6Texture.h"
#include "renderobjects/mesh/BlendMode.h"
#include "renderobjects/mesh/D3DMesh.h"
#include "renderobjects/meshobject/MeshObjectEnums.h"
#include "renderobjects/seams/MeshAnimationSeam.h"
#include "resource/Handle.h"
#include "resource/HandleLock.h"
#include "resource/Ptr.h"
#include "scene/lights/LightGroupInstance.h"
#include "scene/nodes/NodeListener.h"
#include "scene/render/RenderObjectInterface.h"

class Agent;
class Camera;
class MetaClassDescription;
class MovieTextureSource;
class RenderList;
class Scene;
class SkinningSkeleton;
class Z6CullingModeInterface;
class Z6EffectMatricesInterface;
class Z6RenderInst;

// The renderable module of an agent: one or more meshes drawn at the agent's
// node. Its settings are the keys of "module_renderable.prop" on the agent's
// property set, and the per-texture and per-mesh keys that the meshes add.
// Meshes are set up lazily (PrepareInstances) into mesh instances that hold
// the per-object state of every triangle set and texture. Main thread only.
class RenderObject_Mesh : public RenderObjectInterface,
                          public ShadowCaster,
                          public NodeListener,
                          public KeyCallbackTarget {
public:
    // Change bits (mRenderDirty).
    enum : uint32_t { eDirtyMaterial = 1, eDirtyTextures = 2, eDirtyLighting = 4, eDirtyAll = 7 };
    // Texture kinds, as the mesh's texture keys number them.
    enum TextureKind : int {
        eDiffuse = 0,
        eLightMap = 1,
        eBump = 2,
        eEnvironment = 3,
        eDetail = 4,
        eDetailBump = 5,
        eSpecular = 6,
        eSSS = 7,
        eTextureKindCount = 8
    };
    // The animated slots of a texture instance.
    enum AnimatedSlot : int {
        eSlotMoveU,
        eSlotMoveV,
        eSlotScaleU,
        eSlotScaleV,
        eSlotScaleOriginU,
        eSlotScaleOriginV,
        eSlotShearU,
        eSlotShearV,
        eSlotShearOriginU,
        eSlotShearOriginV,
        eSlotRotate,
        eSlotRotateOriginU,
        eSlotRotateOriginV,
        eSlotTextureName,
        eSlotVisibility,
        eAnimatedSlotCount,
        eFloatSlotCount = eSlotTextureName
    };
    static constexpr int kValueKindPositions = 65;
    static constexpr int kValueKindNormals = 66;

    class TextureInstance;
    class MeshInstance;

    // The per-object state of one triangle set of a mesh.
    class TriangleSetInstance {
    public:
        Z6EffectTexturesInterface mTextures;
        Z6EffectMaterialInterface mMaterial;
        Z6EffectLightsInterface mLights;
        int32_t mDiffuseTextureIndex = -1;
        int32_t mLightGroupIndex = -1;
        uint32_t mDirty = eDirtyAll;

        static const char* GetMetaTypeName() { return "RenderObject_Mesh::TriangleSetInstance"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // The mixers of one vertex animation of a mesh; copies share them by count.
    class VertexAnimationInstance {
    public:
        Ptr<MeshAnimationMixer> mpPositionMixer;
        Ptr<MeshAnimationMixer> mpNormalMixer;
        // The zeroed vertices the mixers are handed every frame, kept so that
        // a frame takes no memory once they have their size.
        MeshPositionSample mPositionsIn;
        MeshNormalSample mNormalsIn;

        static const char* GetMetaTypeName() { return "RenderObject_Mesh::VertexAnimationInstance"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    // One texture use of a mesh: the texture drawn, its animated transform and
    // its material settings. A copy shares the mixers by count and does not
    // listen to the texture until it is asked for the texture object.
    class TextureInstance : public KeyCallbackTarget {
    public:
        TextureInstance();
        TextureInstance(const TextureInstance& other);
        TextureInstance& operator=(const TextureInstance& other);
        ~TextureInstance();

        // Binds the instance to a texture record of its mesh.
        void Init(RenderObject_Mesh* owner, int index, const D3DMesh::Texture& record);
        // Drops its key callbacks and its texture listener.
        void Release();

        void SetTexture(const Handle<Z6Texture>& texture);
        // The drawn texture's object (loaded when needed); null when it cannot be had.
        Z6Texture* GetTextureObject();
        void OnTextureChanged();
        // A loadable texture overrides (and survives property resets); any
        // other handle puts back the mesh's own texture.
        void SetOverrideTexture(const Handle<Z6Texture>& texture);
        void SetHidden(bool hidden);
        void SetExternalSource(MovieTextureSource* source);
        bool HasTextureListener() const { return mpTextureListener != nullptr; }

        // ---- key setters ----
        void SetMoveU(float value) { SetFloat(mMoveU, value, eDirtyTextures); }
        void SetMoveV(float value) { SetFloat(mMoveV, value, eDirtyTextures); }
        void SetScaleU(float value) { SetFloat(mScaleU, value, eDirtyTextures); }
        void SetScaleV(float value) { SetFloat(mScaleV, value, eDirtyTextures); }
        void SetScaleOriginU(float value) { SetFloat(mScaleOriginU, value, eDirtyTextures); }
        void SetScaleOriginV(float value) { SetFloat(mScaleOriginV, value, eDirtyTextures); }
        void SetShearU(float value) { SetFloat(mShearU, value, eDirtyTextures); }
        void SetShearV(float value) { SetFloat(mShearV, value, eDirtyTextures); }
        void SetShearOriginU(float value) { SetFloat(mShearOriginU, value, eDirtyTextures); }
        void SetShearOriginV(float value) { SetFloat(mShearOriginV, value, eDirtyTextures); }
        void SetRotate(float value) { SetFloat(mRotate, value, eDirtyTextures); }
        void SetRotateOriginU(float value) { SetFloat(mRotateOriginU, value, eDirtyTextures); }
        void SetRotateOriginV(float value) { SetFloat(mRotateOriginV, value, eDirtyTextures); }
        void SetAlpha(float value) { SetFloat(mAlpha, value, eDirtyMaterial); }
        void SetBumpScale(float value) { SetFloat(mBumpScale, value, eDirtyMaterial); }
        void SetAlphaRef(float value) { SetFloat(mAlphaRef, value, eDirtyMaterial); }
        void SetGlowIntensity(float value) { SetFloat(mGlowIntensity, value, eDirtyMaterial); }
        void SetLightIntensity(float value) { SetFloat(mLightIntensity, value, eDirtyLighting); }
        void SetLightIntensityDiffuse(float value) { SetFloat(mLightIntensityDiffuse, value, eDirtyLighting); }
        void SetLightIntensitySpecular(float value) { SetFloat(mLightIntensitySpecular, value, eDirtyLighting); }
        void SetAlphaMode(const BlendMode& mode) { mAlphaMode = mode.mVal; }
        // Red, green and blue; compared in all four, the stored alpha stays 1.
        void SetLightColorDiffuse(const Color& color);
        void SetVisible(bool visible) { mbHidden = !visible; }

        Handle<Z6Texture> mhTexture;
        Symbol mName;
        Symbol mLightingGroup{"default"};
        int32_t mLightGroupIndex = -1;
        bool mbHasLightmap = false;
        bool mbHasNonLightmap = false;
        // Read from the byte after the two flags in the record; nothing sets it.
        bool mbThirdFlag = false;
        bool mbHidden = false;
        bool mbOverridden = false;
        Vector3 mRenderScale{1.0f, 1.0f, 1.0f};
        int32_t mAlphaMode = -1;
        float mMoveU = 0.0f, mMoveV = 0.0f, mScaleU = 1.0f, mScaleV = 1.0f;
        float mScaleOriginU = 0.0f, mScaleOriginV = 0.0f, mShearU = 0.0f, mShearV = 0.0f;
        float mShearOriginU = 0.0f, mShearOriginV = 0.0f, mRotate = 0.0f, mRotateOriginU = 0.0f;
        float mRotateOriginV = 0.0f;
        float mAlpha = 1.0f;
        float mAlphaRef = -1.0f;
        float mGlowIntensity = -1.0f;
        float mBumpScale = 1.0f;
        float mLightIntensityDiffuse = 1.0f;
        float mLightIntensitySpecular = 1.0f;
        float mLightIntensity = 1.0f;
        Color mLightColorDiffuse{1.0f, 1.0f, 1.0f, 1.0f};
        Sphere mBoundingSphere;
        BoundingBox mBoundingBox;
        std::array<Ptr<MeshAnimationMixer>, eAnimatedSlotCount> mAnimated;
        RenderObject_Mesh* mpOwner = nullptr;
        int32_t mIndex = -1;
        Handle<Z6Texture> mhCurrentTexture;
        MovieTextureSource* mpExternalSource = nullptr;

        // The 13 animated float fields, in slot order.
        float& FloatField(int slot);

        static const char* GetMetaTypeName() { return "RenderObject_Mesh::TextureInstance"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    private:
        class Listener;

        void SetFloat(float& field, float value, uint32_t bit);
        void StopListening();
        void CopyFrom(const TextureInstance& other);

        // The texture the listener is registered on (it clears its callbacks
        // when its data goes), and the callback itself.
        Z6Texture* mpTextureListener = nullptr;
        std::unique_ptr<Listener> mpListener;
    };

    // One mesh drawn by the object. Copies lock what the source locks, share
    // the buffers by count and deep-copy the element arrays.
    class MeshInstance : public KeyCallbackTarget {
    public:
        MeshInstance() = default;
        MeshInstance(const MeshInstance& other) = default;
        MeshInstance& operator=(const MeshInstance& other) = default;

        void SetVisible(bool visible) { mbVisible = visible; }
        // The eight texture arrays by kind.
        DCArray<TextureInstance>& TexturesOfKind(int kind);
        // The mesh went away: the vertex arrays are rebuilt at the next draw.
        void OnMeshDestroyed();
        // Takes back the callback the built arrays left on the mesh.
        void StopListeningToMesh();

        Sphere mBoundingSphere;
        BoundingBox mBoundingBox;
        Handle<D3DMesh> mhD3DMesh;
        HandleLock<PropertySet> mhSceneProperties;
        HandleLock<PropertySet> mhMeshProperties;
        DCArray<TriangleSetInstance> mTriangleSets;
        DCArray<TextureInstance> mTextureInstances;
        DCArray<TextureInstance> mLightMapTextureInstances;
        DCArray<TextureInstance> mDetailTextureInstances;
        DCArray<TextureInstance> mDetailBumpTextureInstances;
        DCArray<TextureInstance> mNormalTextureInstances;
        DCArray<TextureInstance> mSpecularTextureInstances;
        DCArray<TextureInstance> mEnvTextureInstances;
        DCArray<TextureInstance> mSSSTextureInstances;
        DCArray<VertexAnimationInstance> mVertexAnimationInstances;
        std::shared_ptr<Z6VertexBuffer> mpAlphaBuffer;
        std::shared_ptr<Z6VertexBuffer> mpAnimatedPositions;
        std::shared_ptr<Z6VertexBuffer> mpAnimatedNormals;
        std::shared_ptr<Z6VertexBuffer> mpExtraBuffer;
        std::shared_ptr<Z6VertexArray> mpArray;
        std::shared_ptr<Z6VertexArray> mpArrayWithAlpha;
        std::shared_ptr<Z6VertexArray> mpArrayAnimated;
        std::shared_ptr<Z6VertexArray> mpArrayAnimatedWithAlpha;
        // What vertex animation mixes into and reads the mesh's vertices
        // through, kept across frames for the same reason.
        MeshPositionSample mMixedPositions;
        MeshNormalSample mMixedNormals;
        std::vector<float> mSourceVertices;
        bool mbArraysDirty = true;
        bool mbPositionsAnimated = false;
        bool mbNormalsAnimated = false;
        bool mbDeformable = false;
        bool mbTriangleSetSkinning = false;
        bool mbSetUp = false;
        bool mbVisible = true;

        static const char* GetMetaTypeName() { return "RenderObject_Mesh::MeshInstance"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    explicit RenderObject_Mesh(Scene* scene = nullptr);
    ~RenderObject_Mesh() override;
    RenderObject_Mesh(const RenderObject_Mesh&) = delete;
    RenderObject_Mesh& operator=(const RenderObject_Mesh&) = delete;

    // ---- the agent module ----
    // Gives the agent a mesh object when its properties inherit the module's
    // file and it has none yet.
    static void AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module);
    // Writes "module_renderable.prop" with the module's keys and defaults.
    static void CreateModuleProps();
    // Joins the agent's scene and node, binds the object keys and applies their values.
    void SetAgent(const Ptr<Agent>& agent) override;

    // ---- render object ----
    void* GetOwnerObject() override { return this; }
    void PrepareToRender() override { PrepareInstances(); }
    void SubmitToRenderLists(const RenderSubmitContext& context) override;
    bool GetScreenExtents() override;
    const BoundingBox* GetLocalBoundingBox() override { return &mBoundingBox; }
    float GetScale() override { return mObjectScale; }
    void GetAxisScale(Vector3& out) override { out = mAxisScale; }
    void OnNodeInvalidated() override { SetDirty(eDirtyLighting); }
    ShadowCaster* GetShadowCaster() override { return this; }

    // ---- shadow caster ----
    bool CastsShadows() const override { return mbCastShadows; }
    float GetAlphaStreamValue() const override { return mAlphaStreamValue; }
    int GetLightGroupNameCount() const override { return int(mLightGroups.size()); }
    // The group the map's entry at the index names; empty out of range.
    Symbol GetLightGroupName(int index) const override;
    Sphere GetLocalBoundingSphere() override { return mBoundingSphere; }

    // The skeleton instance the meshes are posed by: the shared agent's when
    // the object shares one, else its own agent's; null without one.
    SkinningSkeleton* GetSkeletonInstance() const;

    // ---- meshes and instances ----
    void SetD3DMesh(const Handle<D3DMesh>& mesh);
    void SetD3DMeshList(const DCArray<Handle<D3DMesh>>& meshes);
    Handle<D3DMesh> GetD3DMesh() const { return mBaseMeshInstance.mhD3DMesh; }
    // Sets up the meshes not set up yet and binds the light groups, once
    // until a change of meshes or lighting groups asks again.
    void PrepareInstances();
    TextureInstance* FindTextureInstanceByName(Symbol name);
    TextureInstance* FindTextureInstance(const Handle<Z6Texture>& texture);
    int GetTextureInstanceCount();
    TextureInstance* GetTextureInstanceAt(int index);
    TextureInstance* GetLightMapInstanceAt(int index);
    bool HasAlphaBlendedTriangleSet();
    // Every mesh instance: the base first, then the list.
    int GetMeshInstanceCount() const { return 1 + mMeshInstanceList.GetSize(); }
    MeshInstance& GetMeshInstance(int index) { return index == 0 ? mBaseMeshInstance : mMeshInstanceList[index - 1]; }

    // ---- submitting and drawing ----
    // Files the render instances of one mesh instance (its 3D-alpha pre-pass,
    // then every triangle set).
    void RenderMeshInstance(MeshInstance& instance, const RenderSubmitContext& context,
                            const Z6RenderInst& templateInstance, float distance, SkinningSkeleton* skeleton,
                            const Transform* boneTransforms, const Matrix4* boneMatrices,
                            Z6CullingModeInterface* shadowCulling, bool useHistory);
    // Files one triangle set of a mesh instance into the layers of the mask
    // it qualifies for; false when it was culled or hidden. The bone arrays
    // hold one entry per bone of `skeleton` (a rigid set moves with its bone
    // only while it names one of them).
    bool RenderTriangleSet(uint32_t layerMask, MeshInstance& instance, Z6RenderInst& templateInstance, Camera* camera,
                           SkinningSkeleton* skeleton, int sequence, float distance, D3DMesh::TriangleSet& set,
                           TriangleSetInstance& setInstance, const Transform* boneTransforms,
                           const Matrix4* boneMatrices, RenderList& list, Z6CullingModeInterface* culling,
                           Z6CullingModeInterface* shadowCulling, bool useHistory);
    // The template's vertex source, index range and draw entries for one set.
    void SetupInstanceGeometry(Z6RenderInst& templateInstance, MeshInstance& instance, D3DMesh& mesh,
                               const D3DMesh::TriangleSet& set);
    void BuildVertexArrays(MeshInstance& instance, D3DMesh& mesh);
    void ApplyVertexAnimation(MeshInstance& instance);
    // Hands the object's change bits (and changed lights) to every triangle-set instance.
    void ReflagTriangleSets();

    // ---- bounds ----
    void UpdateBounds();
    void GetBoundingSphere(Sphere& out) const { out = mBoundingSphere; }

    // ---- object keys ----
    void SetCameraFacing(bool on) { mbCameraFacing = on; }
    void SetCameraFacingType(const CameraFacingTypes& type) { mCamFacingType = type; }
    void SetObjectScale(float scale) { mObjectScale = scale; }
    void SetAxisScale(const Vector3& scale) { mAxisScale = scale; }
    void SetRenderLayerKey(int32_t layer) { SetRenderLayer(layer); }
    void SetZTest(bool on) { mbZTest = on; }
    void SetZWrite(bool on) { mbZWrite = on; }
    void SetZWriteAlpha(bool on) { mbZWriteAlpha = on; }
    void SetZ3DAlpha(bool on) { mbZ3DAlpha = on; }
    void ApplyTextureOverrides(const Map<String, String>& overrides);
    void ApplyLightMapOverrides(const Map<String, String>& overrides);
    void SetLightGroups(const Map<Symbol, Symbol>& groups);
    void SetConstantAlpha(float alpha);
    void SetAlphaMultiply(float multiply) { SetWithBit(mAlphaMultiply, multiply, eDirtyMaterial); }
    void SetColorWrite(bool on) { mbColorWrite = on; }
    void SetForceAsAlpha(bool on);
    void SetZFunc(const ZTestFunction& function) { mZFunc = function; }
    void SetSharedSkeletonAgent(const String& agentName);
    void SetCulling(bool on) { mbCulling = on; }
    void SetCastShadows(bool on) { mbCastShadows = on; }
    void SetHighQualityShadows(bool on) { mbHighQualityShadows = on; }
    void SetReceiveShadows(bool on) { mbReceiveShadowsNew = on; }
    void SetReceiveShadowsIntensity(float intensity) { SetWithBit(mRecShadowsIntensity, intensity, eDirtyMaterial); }
    void SetMotionBlur(bool on) { mbMotionBlur = on; }
    void SetCast2DShadows(bool on) { mbCast2DShadows = on; }
    void SetFogOverride(bool on) { SetWithBit(mbFogOverride, on, eDirtyMaterial); }
    void SetFogEnabled(bool on) { SetWithBit(mbFogEnabled, on, eDirtyMaterial); }
    void SetFogColor(const Color& color) { SetWithBit(mFogColor, color, eDirtyMaterial); }
    void SetFogNear(float plane) { SetWithBit(mFogNear, plane, eDirtyMaterial); }
    void SetFogFar(float plane) { SetWithBit(mFogFar, plane, eDirtyMaterial); }
    void SetFXCartoon(bool on) { mbFXCartoon = on; }
    void SetSortedAlpha(bool on) { mbSortedAlpha = on; }
    void SetSortedAlphaRef(float ref) { mSortedAlphaRef = ref; }
    void SetSpecularFresnel(float fresnel) { SetWithBit(mSpecularFresnel, fresnel, eDirtyMaterial); }
    void SetFXColorActive(bool on) { mbFXColorActive = on; }
    void SetEmissionColor(const Color& color);
    void SetColorCorrection(float factor) { SetWithBit(mConstantEmission.a, factor, eDirtyLighting); }
    void SetAmbientOcclusion(float value) { SetWithBit(mAmbientOcclusion, value, eDirtyMaterial); }
    void SetAmbientOcclusionLightmap(float value) { SetWithBit(mAmbientOcclusionLightmap, value, eDirtyMaterial); }
    void SetAmbientOcclusionFalloff(float value) { SetWithBit(mAmbientOcclusionFalloff, value, eDirtyMaterial); }
    // Red, green and blue; compared in all four, the stored alpha stays 1.
    void SetDiffuseColor(const Color& color);

    // ---- vertex alpha (scripts) ----
    float GetAverageAlphaBuffer();
    void AdjustAlphaBuffer(const Vector3& center, float radius, float amount);

    // ---- animation ----
    bool BindTextureAnimation(const MeshAnimatedValue& value, PlaybackController* controller);
    bool BindVertexAnimation(const MeshAnimatedValue& value, PlaybackController* controller);
    void RemoveAnimatedValue(const void* value);
    // Every value bound with the controller.
    void RemoveAnimatedValues(PlaybackController* controller);
    // Once a frame: the animated texture parameters take their mixers' values.
    void UpdateAnimatedTextures();

    static const char* GetMetaTypeName() { return "RenderObject_Mesh"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    // ---- state (fields of the object) ----
    DCArray<LightGroupInstance> mLightGroupInstances;
    MeshInstance mBaseMeshInstance;
    DCArray<MeshInstance> mMeshInstanceList;
    Sphere mBoundingSphere;
    BoundingBox mBoundingBox{Vector3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f),
                             Vector3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f)};
    bool mbAnyDeformable = false;
    bool mbAnyTriangleSetSkinning = false;
    int32_t mTextureInstanceCount = 0;
    int32_t mLightMapInstanceCount = 0;
    bool mbDraw = true;
    bool mbCameraFacing = false;
    CameraFacingTypes mCamFacingType;
    bool mbZTest = true;
    bool mbZWrite = true;
    bool mbZWriteAlpha = false;
    bool mbZ3DAlpha = false;
    ZTestFunction mZFunc;
    bool mbColorWrite = true;
    bool mbShowNormals = false;
    bool mbShowTangents = false;
    bool mbShowBounds = false;
    bool mbCulling = true;
    bool mbForceAsAlpha = false;
    bool mbHasGlow = false;
    bool mbHasAlpha = false;
    float mObjectScale = 1.0f;
    Vector3 mAxisScale{1.0f, 1.0f, 1.0f};
    String mSharedSkeletonAgentName;
    bool mbShareSkeleton = false;
    bool mbSortedAlpha = false;
    float mSortedAlphaRef = 0.0f;
    Color mConstantEmission{0.0f, 0.0f, 0.0f, 1.0f};
    Color mDiffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
    Map<Symbol, Symbol> mLightGroups;
    Transform mPrevAgentTransform;
    Camera* mPrevCamera = nullptr;
    float mPrevObjectScale = 0.0f;
    Vector3 mPrevAxisScale{0.0f, 0.0f, 0.0f};
    Matrix4 mPrevViewProjection;
    int32_t mMoveCountdown = 0;
    Vector3 mPrevCameraPosition{0.0f, 0.0f, 0.0f};
    Vector3 mPrevCameraForward{0.0f, 0.0f, 0.0f};
    bool mbCastShadows = false;
    bool mbHighQualityShadows = false;
    bool mbReceiveShadowsNew = true;
    float mRecShadowsIntensity = 1.0f;
    bool mbMotionBlur = false;
    bool mbFogOverride = false;
    bool mbFogEnabled = false;
    Color mFogColor{1.0f, 1.0f, 1.0f, 1.0f};
    float mFogNear = 10.0f;
    float mFogFar = 100.0f;
    bool mbCast2DShadows = false;
    bool mbFXColorActive = false;
    bool mbFXCartoon = false;
    float mAlphaStreamValue = -1.0f;
    float mAlphaMultiply = 1.0f;
    bool mbConstantAlpha = false;
    float mSpecularFresnel = 0.0f;
    float mAmbientOcclusion = 0.0f;
    float mAmbientOcclusionLightmap = 0.0f;
    float mAmbientOcclusionFalloff = 0.0f;
    bool mbPreparedToDraw = false;
    bool mbAlphaBlendChecked = false;
    bool mbHasAlphaBlendedSet = false;

private:
    friend class TextureInstance;

    template <class T>
    void SetWithBit(T& field, const T& value, uint32_t bit)
    {
        if (field == value)
            return;
        field = value;
        SetDirty(bit);
    }
    PropertySet* GetAgentPropertySet() const;
    // Hands every animation mixer of the texture and vertex-animation
    // instances to `visit`.
    template <class Visit>
    void ForEachAnimationMixer(Visit&& visit);
    void SetUpMeshInstance(MeshInstance& instance);
    void ReleaseMeshInstance(MeshInstance& instance);
    void BindLightGroups();

    // ---- submitting ----
    // The outline values of the screen-space block (the last cartoon object wins).
    void UpdateCartoonValues(Camera& camera);
    // Chooses the lights of the changed groups and reflags the sets; whether any changed.
    bool UpdateLightGroups(Camera* camera);
    // Whether the previous frame's matrices may be used for motion.
    bool UseMotionHistory(Camera* camera);
    void RecordMotionHistory(Camera* camera);
    // Bone transforms and matrices relative to the agent, from the temp heap;
    // both null when the skeleton has no usable bones or memory ran out.
    void ComputeBones(SkinningSkeleton& skeleton, Transform*& transforms, Matrix4*& matrices);
    void ApplyFog(Z6EffectMatricesInterface& block, float distance) const;
    bool NeedsAlphaPrePass();
    // Every diffuse (or light-map) texture instance in order, to visit(instance);
    // stops when visit answers false.
    template <class Visit>
    void ForEachTextureInstance(int kind, Visit&& visit);
};
