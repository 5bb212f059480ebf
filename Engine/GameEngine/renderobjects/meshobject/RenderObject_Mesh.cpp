/*
 * Keeps the meshes an agent shows and the per-object state needed to draw them: texture instances,
 * triangle set instances, animation buffers and light group bindings. Setting a mesh only stores
 * its handle and clears the prepared flag; PrepareInstances later builds whatever is not yet set
 * up, applies the agent's keys and binds the light groups. The texture lookups prepare first, so
 * they can be called at any time. Key callbacks hold the addresses of mesh and texture instances,
 * so the callbacks must go before those instances are cleared or moved.
 */
#include "renderobjects/meshobject/RenderObject_Mesh.h"

#include <algorithm>
#include <new>

#include "core/memory/Heap.h"

#include "render/buffers/Z6VertexComponent.h"
#include "resource/HandleObjectInfo.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/nodes/Node.h"
#include "scene/Scene.h"

namespace {

// A cache state in which a mesh counts as usable without an existence check.
constexpr uint32_t kUsableStates = 0xcc000;

// A loaded object or one of the accepted cache states settles it at once. Only otherwise is the
// existence check made, and not for a mesh whose load has already failed.
bool IsUsableMesh(const Handle<D3DMesh>& mesh)
{
    HandleObjectInfo* record = mesh.GetHandleObjectInfo();
    if (!record)
        return false;
    if (record->mpObject || (record->mFlags & kUsableStates) != 0)
        return true;
    return !record->HasFlag(HandleObjectInfo::eLoadFailed) && record->CheckExists();
}

} // namespace

RenderObject_Mesh::RenderObject_Mesh(Scene* scene) : RenderObjectInterface(scene) {}

RenderObject_Mesh::~RenderObject_Mesh()
{
    // The instances go first, while the agent and its properties can still be reached to take
    // their callbacks off.
    for (int i = 0; i < GetMeshInstanceCount(); ++i)
        ReleaseMeshInstance(GetMeshInstance(i));
    mMeshInstanceList.Clear();
    if (PropertySet* props = GetAgentPropertySet())
        props->RemoveAllCallbacks(this);
    mLightGroups.clear();
    // Each binding leaves its group before the list that holds it is cleared.
    for (LightGroupInstance& instance : mLightGroupInstances)
        instance.LeaveGroup();
    mLightGroupInstances.Clear();
    if (mpAgent && mpAgent->GetNode())
        mpAgent->GetNode()->RemoveListener(this);
}

void RenderObject_Mesh::AttachToAgent(const Ptr<Agent>& agent, const Handle<PropertySet>& module)
{
    // Attaching twice keeps the one object.
    if (!agent || !agent->GetNode() || agent->GetNode()->GetObjData<RenderObject_Mesh>(Symbol(), false) ||
        !AgentModules::HasModule(agent, module))
        return;
    // Made here, not through the description, which makes no object of this
    // type; on the tracked heap, where the description's Delete frees it.
    void* memory = Heap::Alloc(sizeof(RenderObject_Mesh));
    if (!memory)
        return;
    // Built in place on the memory taken above, so it must be freed through the description and
    // not with a plain delete.
    auto* object = new (memory) RenderObject_Mesh(agent->GetScene());
    object->SetAgent(agent);
    // The node takes the object over only when this succeeds. If it refuses, the object is
    // destroyed here, since nothing else would hold it.
    if (!agent->GetNode()->AddObjData<RenderObject_Mesh>(Symbol(), object))
        GetMetaClassDescription<RenderObject_Mesh>()->Delete(object);
}

// Null without an agent or while its properties are not loaded, so callers test the result.
PropertySet* RenderObject_Mesh::GetAgentPropertySet() const
{
    return mpAgent ? mpAgent->GetAgentProps().GetObject() : nullptr;
}

// ---- meshes ----

void RenderObject_Mesh::SetD3DMesh(const Handle<D3DMesh>& mesh)
{
    // Setting the same mesh again keeps the instance with its textures and callbacks.
    if (mesh == mBaseMeshInstance.mhD3DMesh)
        return;
    // Releasing clears the handle along with the rest, so the new one can only be stored
    // afterwards.
    ReleaseMeshInstance(mBaseMeshInstance);
    mBaseMeshInstance.mhD3DMesh = mesh;
    UpdateBounds();
    mbPreparedToDraw = false;
}

void RenderObject_Mesh::SetD3DMeshList(const DCArray<Handle<D3DMesh>>& meshes)
{
    int usable = 0;
    for (const Handle<D3DMesh>& mesh : meshes)
        if (IsUsableMesh(mesh))
            ++usable;
    // Compared with the usable meshes only: a list naming a missing mesh would
    // otherwise be rebuilt by every preparation (which applies the key again)
    // and never show the meshes it has.
    bool same = usable == mMeshInstanceList.GetSize();
    // Order does not matter here. With instances A and B, a list of B, a missing mesh and A has
    // two usable entries, both instances are found in it, and nothing is rebuilt.
    for (int i = 0; same && i < mMeshInstanceList.GetSize(); ++i) {
        bool found = false;
        for (const Handle<D3DMesh>& mesh : meshes)
            found = found || (mesh == mMeshInstanceList[i].mhD3DMesh && IsUsableMesh(mesh));
        same = found;
    }
    if (same)
        return;
    for (MeshInstance& instance : mMeshInstanceList)
        ReleaseMeshInstance(instance);
    // Released instances hold nothing, so the list can be rebuilt from scratch.
    mMeshInstanceList.Clear();
    // Room is made in one step, before any instance is set up and has its address given to a
    // callback. If the list can't grow that far, the count is cut to what it can hold and the
    // remaining meshes are left out.
    if (usable > mMeshInstanceList.GetCapacity() && !mMeshInstanceList.SetCapacity(usable))
        usable = mMeshInstanceList.GetCapacity();
    for (const Handle<D3DMesh>& mesh : meshes) {
        if (mMeshInstanceList.GetSize() >= usable)
            break;
        if (IsUsableMesh(mesh))
            mMeshInstanceList.AddDefault()->mhD3DMesh = mesh;
    }
    UpdateBounds();
    mbPreparedToDraw = false;
}

DCArray<RenderObject_Mesh::TextureInstance>& RenderObject_Mesh::MeshInstance::TexturesOfKind(int kind)
{
    // The diffuse list is the default case, so an unknown kind also ends up there.
    switch (kind) {
    case eLightMap: return mLightMapTextureInstances;
    case eBump: return mNormalTextureInstances;
    case eEnvironment: return mEnvTextureInstances;
    case eDetail: return mDetailTextureInstances;
    case eDetailBump: return mDetailBumpTextureInstances;
    case eSpecular: return mSpecularTextureInstances;
    case eSSS: return mSSSTextureInstances;
    default: return mTextureInstances;
    }
}

// Lets go of the four arrays and marks them for rebuilding. Releasing an instance goes through
// here too.
void RenderObject_Mesh::MeshInstance::OnMeshDestroyed()
{
    mpArray.reset();
    mpArrayWithAlpha.reset();
    mpArrayAnimated.reset();
    mpArrayAnimatedWithAlpha.reset();
    mbArraysDirty = true;
}

namespace {

// The eight texture lists in set-up order, with the kind each registers.
struct TextureList {
    // A pointer to the member list, so that one loop can walk all eight lists of whichever mesh it
    // is given.
    DCArray<D3DMesh::Texture> D3DMesh::*mList;
    int mKind;
};
constexpr TextureList kSetUpOrder[] = {
    {&D3DMesh::mDiffuseTextures, RenderObject_Mesh::eDiffuse},
    {&D3DMesh::mDetailTextures, RenderObject_Mesh::eDetail},
    {&D3DMesh::mDetailBumpTextures, RenderObject_Mesh::eDetailBump},
    {&D3DMesh::mBumpmapTextures, RenderObject_Mesh::eBump},
    {&D3DMesh::mSpecularTextures, RenderObject_Mesh::eSpecular},
    {&D3DMesh::mEnvironmentTextures, RenderObject_Mesh::eEnvironment},
    {&D3DMesh::mSSSTextures, RenderObject_Mesh::eSSS},
    {&D3DMesh::mLightmapTextures, RenderObject_Mesh::eLightMap},
};

// The float keys of a texture: name, the kinds that have it (bit per kind)
// and the setter.
using FloatSetter = void (RenderObject_Mesh::TextureInstance::*)(float);
// One row per key lets a single loop register them all. A new float key needs only a row here and
// a setter of the matching form.
struct FloatKey {
    const char* mName;
    uint32_t mKinds;
    FloatSetter mSetter;
};
constexpr uint32_t kDiffuseAndDetail = (1u << RenderObject_Mesh::eDiffuse) | (1u << RenderObject_Mesh::eDetail);
constexpr uint32_t kBumps = (1u << RenderObject_Mesh::eBump) | (1u << RenderObject_Mesh::eDetailBump);
constexpr uint32_t kDiffuseOnly = 1u << RenderObject_Mesh::eDiffuse;
using TI = RenderObject_Mesh::TextureInstance;
const FloatKey kFloatKeys[] = {
    {"Alpha", kDiffuseAndDetail, &TI::SetAlpha},
    {"Move U", kDiffuseAndDetail, &TI::SetMoveU},
    {"Move V", kDiffuseAndDetail, &TI::SetMoveV},
    {"Scale U", kDiffuseAndDetail, &TI::SetScaleU},
    {"Scale V", kDiffuseAndDetail, &TI::SetScaleV},
    {"Scale Origin U", kDiffuseAndDetail, &TI::SetScaleOriginU},
    {"Scale Origin V", kDiffuseAndDetail, &TI::SetScaleOriginV},
    {"Shear U", kDiffuseAndDetail, &TI::SetShearU},
    {"Shear V", kDiffuseAndDetail, &TI::SetShearV},
    {"Shear Origin U", kDiffuseAndDetail, &TI::SetShearOriginU},
    {"Shear Origin V", kDiffuseAndDetail, &TI::SetShearOriginV},
    {"Rotate Origin U", kDiffuseAndDetail, &TI::SetRotateOriginU},
    {"Rotate Origin V", kDiffuseAndDetail, &TI::SetRotateOriginV},
    {"Rotate", kDiffuseAndDetail, &TI::SetRotate},
    {"Bump Scale", kBumps, &TI::SetBumpScale},
    {"Alpha Ref", kDiffuseOnly, &TI::SetAlphaRef},
    {"Glow Intensity", kDiffuseOnly, &TI::SetGlowIntensity},
    {"Light Intensity", kDiffuseOnly, &TI::SetLightIntensity},
    {"Light Intensity Diffuse", kDiffuseOnly, &TI::SetLightIntensityDiffuse},
    {"Light Intensity Specular", kDiffuseOnly, &TI::SetLightIntensitySpecular},
};

void RegisterTextureKeys(PropertySet& props, TI& instance, const D3DMesh::Texture& record, int kind)
{
    // The key name is made from the texture record, while the callback goes to this object's own
    // instance. The instance must therefore stay at its address for as long as the callback is
    // registered.
    props.AddKeyCallback(record.MakeKey("Texture"), &instance, &TI::SetOverrideTexture);
    // The bit for the kind selects the rows: a bump texture gets only "Bump Scale", a detail
    // texture gets "Alpha" and the placement keys but not "Glow Intensity".
    for (const FloatKey& key : kFloatKeys)
        if ((key.mKinds & (1u << kind)) != 0)
            props.AddKeyCallback(record.MakeKey(key.mName), &instance, key.mSetter);
    // The remaining keys take values other than floats and belong to diffuse textures alone.
    if (kind != RenderObject_Mesh::eDiffuse)
        return;
    props.AddKeyCallback(record.MakeKey("Alpha Mode"), &instance, &TI::SetAlphaMode);
    props.AddKeyCallback(record.MakeKey("Light Color Diffuse"), &instance, &TI::SetLightColorDiffuse);
    props.AddKeyCallback(record.MakeKey("Visible"), &instance, &TI::SetVisible);
}

} // namespace

// Builds an instance's state from its loaded mesh. Without a loaded mesh it stops early and leaves
// mbSetUp false, so a later preparation can try again.
void RenderObject_Mesh::SetUpMeshInstance(MeshInstance& instance)
{
    instance.mbArraysDirty = true;
    instance.mbVisible = true;
    D3DMesh* mesh = instance.mhD3DMesh.GetObject();
    PropertySet* props = GetAgentPropertySet();
    instance.mhSceneProperties =
        mpAgent ? HandleLock<PropertySet>(mpAgent->GetSceneProperties()) : HandleLock<PropertySet>();
    if (!mesh)
        return;
    instance.mbDeformable = mesh->mbDeformable;
    instance.mbTriangleSetSkinning = mesh->mFlags.Test(D3DMesh::eFlagRigidSkinning);
    instance.mBoundingSphere = mesh->mBoundingSphere;
    instance.mBoundingBox = mesh->mBoundingBox;
    instance.mhMeshProperties = HandleLock<PropertySet>(mesh->mhMeshProperties);
    // The mesh's properties become a parent of the scene's, so their values show through there.
    // ReleaseMeshInstance takes the parent off again.
    if (PropertySet* sceneProps = instance.mhSceneProperties.GetObject();
        sceneProps && mesh->mhMeshProperties.GetHandleObjectInfo())
        sceneProps->AddParent(mesh->mhMeshProperties, true);
    if (props)
        props->AddKeyCallback(mesh->MakeKey("Visible"), &instance, &MeshInstance::SetVisible);

    const int setCount = mesh->mTriangleSets.GetSize();
    // Set instances stand at the same indices as the mesh's triangle sets. The loop is also
    // bounded by the capacity, so a failed allocation gives fewer instances and no write past the
    // end.
    instance.mTriangleSets.Clear();
    instance.mTriangleSets.SetCapacity(setCount);
    for (int i = 0; i < setCount && instance.mTriangleSets.GetSize() < instance.mTriangleSets.GetCapacity(); ++i)
        instance.mTriangleSets.AddDefault()->mDiffuseTextureIndex = mesh->mTriangleSets[i].mDiffuseTextureIndex;

    for (const TextureList& list : kSetUpOrder) {
        const DCArray<D3DMesh::Texture>& records = mesh->*list.mList;
        DCArray<TextureInstance>& textures = instance.TexturesOfKind(list.mKind);
        // Sized first: the key callbacks name each instance by its address.
        textures.Clear();
        // When there is no room, this kind stays empty and the others are still set up.
        if (!textures.SetCapacity(records.GetSize()))
            continue;
        for (int i = 0; i < records.GetSize(); ++i) {
            TextureInstance* texture = textures.AddDefault();
            texture->Init(this, i, records[i]);
            // Light maps get no keys, so the agent's properties can't override them.
            if (props && list.mKind != eLightMap)
                RegisterTextureKeys(*props, *texture, records[i], list.mKind);
        }
    }

    instance.mVertexAnimationInstances.Clear();
    instance.mVertexAnimationInstances.SetCapacity(mesh->mVertexAnimations.GetSize());
    while (instance.mVertexAnimationInstances.GetSize() < instance.mVertexAnimationInstances.GetCapacity() &&
           instance.mVertexAnimationInstances.GetSize() < mesh->mVertexAnimations.GetSize())
        instance.mVertexAnimationInstances.AddDefault();

    // Animated vertices are rewritten per object, so each instance gets dynamic buffers of its
    // own. The 12 is the size of one entry, three floats of 4 bytes, and has to match the
    // component declared on the buffer.
    if (mesh->mAnimatedVertexCount > 0) {
        const int32_t count = mesh->mAnimatedVertexCount;
        auto positions = std::make_shared<Z6VertexBuffer>();
        positions->Create(count, 12, 1, Z6VertexBuffer::kUsageDynamic);
        positions->SetVertexComponent(eSlotPosition, 0, 3, eVTypeFloat);
        auto normals = std::make_shared<Z6VertexBuffer>();
        normals->Create(count, 12, 2, Z6VertexBuffer::kUsageDynamic);
        normals->SetVertexComponent(eSlotNormal, 0, 3, eVTypeFloat);
        instance.mpAnimatedPositions = std::move(positions);
        instance.mpAnimatedNormals = std::move(normals);
    }
    // Set last, and only with a loaded mesh, so that preparations skip finished instances alone.
    instance.mbSetUp = true;
}

// Undoes SetUpMeshInstance and leaves the instance empty for reuse. Callers do not test mbSetUp
// first, so each step has to cope with an instance that was never set up.
void RenderObject_Mesh::ReleaseMeshInstance(MeshInstance& instance)
{
    instance.StopListeningToMesh();
    instance.OnMeshDestroyed();
    // The textures are released while their lists are still whole; the lists themselves are
    // cleared further down.
    for (int kind = 0; kind < eTextureKindCount; ++kind)
        for (TextureInstance& texture : instance.TexturesOfKind(kind))
            texture.Release();
    // Takes off the callback registered on the instance itself, the mesh's "Visible" key.
    if (PropertySet* props = GetAgentPropertySet())
        props->RemoveAllCallbacks(&instance);
    PropertySet* sceneProps = instance.mhSceneProperties.GetObject();
    // Needs both handles, so it comes before they are cleared. The keys that came with the parent
    // are removed too.
    if (sceneProps && instance.mhMeshProperties.GetObject())
        sceneProps->RemoveParent(instance.mhMeshProperties, PropertySet::eRemoveParentAndItsKeys);
    instance.mhMeshProperties.Clear();
    instance.mhSceneProperties.Clear();
    instance.mpAlphaBuffer.reset();
    instance.mpAnimatedPositions.reset();
    instance.mpAnimatedNormals.reset();
    instance.mpExtraBuffer.reset();
    instance.mbPositionsAnimated = instance.mbNormalsAnimated = false;
    instance.mMixedPositions.Release();
    instance.mMixedNormals.Release();
    instance.mSourceVertices = {};
    instance.mTriangleSets.Clear();
    instance.mVertexAnimationInstances.Clear();
    for (int kind = 0; kind < eTextureKindCount; ++kind)
        instance.TexturesOfKind(kind).Clear();
    instance.mhD3DMesh.Clear();
    instance.mbSetUp = false;
}

void RenderObject_Mesh::PrepareInstances()
{
    if (mbPreparedToDraw)
        return;
    // Set before the work starts, so a lookup made from a callback below returns at once instead
    // of starting over. A setter that changes the meshes clears it again, and the next call
    // prepares anew.
    mbPreparedToDraw = true;
    bool anySetUp = false;
    for (int i = 0; i < GetMeshInstanceCount(); ++i) {
        MeshInstance& instance = GetMeshInstance(i);
        if (instance.mbSetUp)
            continue;
        SetUpMeshInstance(instance);
        anySetUp = anySetUp || instance.mbSetUp;
    }
    // Keys are applied only when something new was set up, as a fresh instance starts from
    // defaults. The callbacks can change what the bounds rest on, so these are worked out both
    // before and after.
    if (anySetUp) {
        UpdateBounds();
        if (PropertySet* props = GetAgentPropertySet())
            props->CallAllCallbacks(this, PropertySet::eWithRunTimeValues);
        UpdateBounds();
    }
    // Done on each preparation, even with nothing new set up, because the meshes and their
    // textures may have changed since the last one.
    BindLightGroups();
}

void RenderObject_Mesh::BindLightGroups()
{
    for (LightGroupInstance& instance : mLightGroupInstances)
        instance.LeaveGroup();
    mLightGroupInstances.Clear();
    // Every mapped texture could name a different group, and the rest share the default one. Three
    // entries in the map thus give at most four groups.
    mLightGroupInstances.SetCapacity(int(mLightGroups.size()) + 1);
    const Symbol defaultGroup(Scene::kDefaultLightGroup);
    for (int i = 0; i < GetMeshInstanceCount(); ++i) {
        MeshInstance& instance = GetMeshInstance(i);
        for (TextureInstance& texture : instance.mTextureInstances) {
            auto mapped = mLightGroups.find(texture.mName);
            texture.mLightingGroup = mapped != mLightGroups.end() ? mapped->second : defaultGroup;
            // A linear search that ends at the list's size when the group has no binding yet, in
            // which case one is added at that very index.
            int index = 0;
            while (index < mLightGroupInstances.GetSize() &&
                   !(mLightGroupInstances[index].groupName == texture.mLightingGroup))
                ++index;
            if (index == mLightGroupInstances.GetSize()) {
                LightGroupInstance* added = mLightGroupInstances.AddDefault();
                if (!added)
                    continue;
                added->groupName = texture.mLightingGroup;
                if (mpScene)
                    added->SetGroup(mpScene->GetLightGroup(texture.mLightingGroup, true));
            }
            LightGroupInstance& lit = mLightGroupInstances[index];
            texture.mLightGroupIndex = index;
            // The group's box grows to enclose each of its textures: minimum corners of 2 and -1
            // on an axis leave -1. The sphere is widened in the same way.
            for (int axis = 0; axis < 3; ++axis) {
                lit.box.mMin[axis] = std::min(lit.box.mMin[axis], texture.mBoundingBox.mMin[axis]);
                lit.box.mMax[axis] = std::max(lit.box.mMax[axis], texture.mBoundingBox.mMax[axis]);
            }
            texture.mBoundingSphere.Union(lit.bounds, lit.bounds);
            // A flag stays on once a single texture of the group has it.
            lit.flags[0] = lit.flags[0] || texture.mbHasLightmap;
            lit.flags[1] = lit.flags[1] || texture.mbHasNonLightmap;
            lit.flags[2] = lit.flags[2] || texture.mbThirdFlag;
        }
        // Runs after the texture loop because it copies the indices given there. A set with
        // diffuse index 2 takes the group of this mesh's texture 2.
        for (TriangleSetInstance& set : instance.mTriangleSets) {
            const int diffuse = set.mDiffuseTextureIndex;
            // A set whose texture index the mesh does not have lights with no group.
            set.mLightGroupIndex = diffuse >= 0 && diffuse < instance.mTextureInstances.GetSize()
                                       ? instance.mTextureInstances[diffuse].mLightGroupIndex
                                       : -1;
        }
    }
}

// ---- lookups ----

template <class Visit>
void RenderObject_Mesh::ForEachTextureInstance(int kind, Visit&& visit)
{
    // The visitor returns true to go on. False ends the whole walk, not just the current mesh.
    for (int i = 0; i < GetMeshInstanceCount(); ++i)
        for (TextureInstance& texture : GetMeshInstance(i).TexturesOfKind(kind))
            if (!visit(texture))
                return;
}

RenderObject_Mesh::TextureInstance* RenderObject_Mesh::FindTextureInstanceByName(Symbol name)
{
    PrepareInstances();
    TextureInstance* found = nullptr;
    // The walk ends at the first match, so among textures of the same name the one in the earliest
    // mesh wins.
    ForEachTextureInstance(eDiffuse, [&](TextureInstance& texture) {
        if (texture.mName == name)
            found = &texture;
        return found == nullptr;
    });
    return found;
}

// Compares the handle each diffuse instance currently holds and returns the first match, or null
// when none has it.
RenderObject_Mesh::TextureInstance* RenderObject_Mesh::FindTextureInstance(const Handle<Z6Texture>& handle)
{
    PrepareInstances();
    TextureInstance* found = nullptr;
    ForEachTextureInstance(eDiffuse, [&](TextureInstance& texture) {
        if (texture.mhCurrentTexture == handle)
            found = &texture;
        return found == nullptr;
    });
    return found;
}

int RenderObject_Mesh::GetTextureInstanceCount()
{
    PrepareInstances();
    return mTextureInstanceCount;
}

namespace {

template <class Object>
typename Object::TextureInstance* NthTextureInstance(Object& object, int kind, int index)
{
    // A negative index would pass the size test below and read before the start of the list.
    if (index < 0)
        return nullptr;
    typename Object::TextureInstance* found = nullptr;
    int seen = 0;
    for (int i = 0; i < object.GetMeshInstanceCount() && !found; ++i) {
        auto& textures = object.GetMeshInstance(i).TexturesOfKind(kind);
        // The index counts across all meshes. With 3 and 2 textures, index 4 fails in the first
        // mesh, since 4 is not below 3, and becomes 4 - 3 = 1 in the second. Index 5 finds nothing
        // and gives null.
        if (index - seen < textures.GetSize())
            found = &textures[index - seen];
        seen += textures.GetSize();
    }
    return found;
}

} // namespace

RenderObject_Mesh::TextureInstance* RenderObject_Mesh::GetTextureInstanceAt(int index)
{
    PrepareInstances();
    // The pointer leads into the mesh instance's own list, so it must not be kept past the release
    // of that instance.
    return NthTextureInstance(*this, eDiffuse, index);
}

RenderObject_Mesh::TextureInstance* RenderObject_Mesh::GetLightMapInstanceAt(int index)
{
    PrepareInstances();
    // Counts light maps only, so the index is unrelated to the one GetTextureInstanceAt takes.
    return NthTextureInstance(*this, eLightMap, index);
}

bool RenderObject_Mesh::HasAlphaBlendedTriangleSet()
{
    // The triangle sets are walked once, and later calls return the stored answer.
    if (mbAlphaBlendChecked)
        return mbHasAlphaBlendedSet;
    mbAlphaBlendChecked = true;
    constexpr int32_t kBlendAlpha = 1;
    for (int i = 0; i < GetMeshInstanceCount() && !mbHasAlphaBlendedSet; ++i) {
        MeshInstance& instance = GetMeshInstance(i);
        // An instance that is not set up or whose mesh is not loaded has no sets to look at and is
        // passed over.
        D3DMesh* mesh = instance.mbSetUp ? instance.mhD3DMesh.GetObject() : nullptr;
        if (!mesh)
            continue;
        for (const D3DMesh::TriangleSet& set : mesh->mTriangleSets)
            if (set.mAlphaMode == kBlendAlpha)
                mbHasAlphaBlendedSet = true;
    }
    return mbHasAlphaBlendedSet;
}
