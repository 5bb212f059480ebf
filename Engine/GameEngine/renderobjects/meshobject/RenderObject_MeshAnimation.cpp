/*
 * Connects animated values to the mixers of the object's textures and vertex animations, and
 * blends the texture mixers' results back into the texture instances. The two bind methods find
 * their target by name in each mesh instance, create a mixer when its slot is empty, and add the
 * value to it. UpdateAnimatedTextures then reads the texture mixers and writes fields, texture
 * handles and hidden flags; the vertex mixers are filled here but not evaluated here. Both removal
 * methods reach the mixers through ForEachAnimationMixer.
 */
#include <algorithm>
#include <iterator>

#include "renderobjects/meshobject/RenderObject_Mesh.h"

namespace {

// Both ends are inclusive: 31 - 17 + 1 = 15 kinds, one table entry for each.
constexpr int kFirstTextureKind = 17;
constexpr int kLastTextureKind = 31;

// The texture instance slot of each texture value kind, from 17 on.
constexpr RenderObject_Mesh::AnimatedSlot kSlotOfKind[] = {
    RenderObject_Mesh::eSlotMoveU,         RenderObject_Mesh::eSlotMoveV,        RenderObject_Mesh::eSlotScaleU,
    RenderObject_Mesh::eSlotScaleV,        RenderObject_Mesh::eSlotRotate,       RenderObject_Mesh::eSlotTextureName,
    RenderObject_Mesh::eSlotVisibility,    RenderObject_Mesh::eSlotShearU,       RenderObject_Mesh::eSlotShearV,
    RenderObject_Mesh::eSlotShearOriginU,  RenderObject_Mesh::eSlotShearOriginV, RenderObject_Mesh::eSlotRotateOriginU,
    RenderObject_Mesh::eSlotRotateOriginV, RenderObject_Mesh::eSlotScaleOriginU, RenderObject_Mesh::eSlotScaleOriginV,
};
// Adding a kind without a slot, or a slot without a kind, stops the build here instead of letting
// BindTextureAnimation index past the table.
static_assert(std::size(kSlotOfKind) == kLastTextureKind - kFirstTextureKind + 1);

} // namespace

// Returns true when at least one mesh instance took the value. The slot comes from the kind: kind
// 20 gives index 3, which is eSlotScaleV.
bool RenderObject_Mesh::BindTextureAnimation(const MeshAnimatedValue& value, PlaybackController* controller)
{
    // An empty name would otherwise match textures that have no name.
    if (value.mName == Symbol())
        return false;
    PrepareInstances();
    bool bound = false;
    for (int i = 0; i < GetMeshInstanceCount(); ++i) {
        DCArray<TextureInstance>& textures = GetMeshInstance(i).mTextureInstances;
        TextureInstance* texture = nullptr;
        // The first texture of that name wins; later ones with the same name in this mesh instance
        // stay unbound.
        for (TextureInstance& candidate : textures)
            if (!texture && candidate.mName == value.mName)
                texture = &candidate;
        if (!texture)
            continue;
        // Keeps the table index within 0 to 14. The kind is the same for all instances, so nothing
        // has been bound yet when this returns.
        if (value.mKind < kFirstTextureKind || value.mKind > kLastTextureKind)
            return false;
        Ptr<MeshAnimationMixer>& slot = texture->mAnimated[size_t(kSlotOfKind[value.mKind - kFirstTextureKind])];
        // The mixer is made for the type of the first value bound to the slot; later values join
        // that same mixer.
        if (!slot)
            slot = MeshAnimationSeam::Get().CreateMixer(value.mpValueType);
        if (!slot)
            continue;
        slot->AddValue(value, controller);
        bound = true;
    }
    return bound;
}

// Returns true once the name matches in some mesh instance, even if the kind is neither positions
// nor normals and no mixer receives the value.
bool RenderObject_Mesh::BindVertexAnimation(const MeshAnimatedValue& value, PlaybackController* controller)
{
    PrepareInstances();
    bool bound = false;
    for (int i = 0; i < GetMeshInstanceCount(); ++i) {
        MeshInstance& instance = GetMeshInstance(i);
        D3DMesh* mesh = instance.mbSetUp ? instance.mhD3DMesh.GetObject() : nullptr;
        if (!mesh)
            continue;
        // A mesh's animations and the instance's records pair up by index, so the search stops at
        // the shorter array and match is valid in both.
        const int count = std::min(mesh->mVertexAnimations.GetSize(), instance.mVertexAnimationInstances.GetSize());
        int match = 0;
        while (match < count && !(mesh->mVertexAnimations[match].mName == value.mName))
            ++match;
        if (match == count)
            continue;
        bound = true;
        VertexAnimationInstance& animation = instance.mVertexAnimationInstances[match];
        Ptr<MeshAnimationMixer>* slot = nullptr;
        if (value.mKind == kValueKindPositions) {
            if (!animation.mpPositionMixer)
                animation.mpPositionMixer = MeshAnimationSeam::Get().CreatePositionMixer();
            slot = &animation.mpPositionMixer;
        } else if (value.mKind == kValueKindNormals) {
            if (!animation.mpNormalMixer)
                animation.mpNormalMixer = MeshAnimationSeam::Get().CreateNormalMixer();
            slot = &animation.mpNormalMixer;
        }
        if (slot && *slot)
            (*slot)->AddValue(value, controller);
    }
    return bound;
}

// Visits the mixers that exist, skipping empty slots, so a visitor can take a reference without a
// null check.
template <class Visit>
void RenderObject_Mesh::ForEachAnimationMixer(Visit&& visit)
{
    for (int i = 0; i < GetMeshInstanceCount(); ++i) {
        MeshInstance& instance = GetMeshInstance(i);
        for (TextureInstance& texture : instance.mTextureInstances)
            for (Ptr<MeshAnimationMixer>& mixer : texture.mAnimated)
                if (mixer)
                    visit(*mixer);
        for (VertexAnimationInstance& animation : instance.mVertexAnimationInstances) {
            if (animation.mpPositionMixer)
                visit(*animation.mpPositionMixer);
            if (animation.mpNormalMixer)
                visit(*animation.mpNormalMixer);
        }
    }
}

void RenderObject_Mesh::RemoveAnimatedValue(const void* value)
{
    ForEachAnimationMixer([value](MeshAnimationMixer& mixer) { mixer.RemoveValue(value); });
}

void RenderObject_Mesh::RemoveAnimatedValues(PlaybackController* controller)
{
    ForEachAnimationMixer([controller](MeshAnimationMixer& mixer) { mixer.RemoveController(controller); });
}

void RenderObject_Mesh::UpdateAnimatedTextures()
{
    bool anyFloat = false;
    for (int i = 0; i < GetMeshInstanceCount(); ++i) {
        for (TextureInstance& texture : GetMeshInstance(i).mTextureInstances) {
            // The float slots come first in the slot order, so the loop counter serves both as the
            // mixer index and as the FloatField index.
            for (int slot = 0; slot < eFloatSlotCount; ++slot) {
                MeshAnimationMixer* mixer = texture.mAnimated[size_t(slot)].get();
                if (!mixer)
                    continue;
                float value = 0.0f, additive = 0.0f, contribution = 0.0f;
                mixer->ComputeFloat(value, additive, contribution);
                float& field = texture.FloatField(slot);
                // Moves the field towards the mixed value by the contribution, then adds the
                // additive part. With field 2, value 6, contribution 0.25 and additive 1 the
                // result is 2 + 1 + 1 = 4.
                field = field + (value - field) * contribution + additive;
                anyFloat = true;
            }
            if (MeshAnimationMixer* mixer = texture.mAnimated[eSlotTextureName].get()) {
                String name;
                float contribution = 0.0f;
                mixer->ComputeString(name, contribution);
                const String& current = texture.mhCurrentTexture.GetObjectName();
                // A name cannot be blended, so it switches at a contribution of one half; below
                // that the current texture stays.
                const String& taken = contribution >= 0.5f ? name : current;
                if (!taken.empty() && !taken.IsEqualNoCase(std::string_view(current))) {
                    Handle<Z6Texture> replacement(taken);
                    // A name that yields no texture object leaves the current texture in place.
                    if (replacement.GetObject())
                        texture.SetTexture(replacement);
                }
            }
            if (MeshAnimationMixer* mixer = texture.mAnimated[eSlotVisibility].get()) {
                bool visible = false;
                float contribution = 0.0f;
                mixer->ComputeBool(visible, contribution);
                // Visibility switches at the same half-way point; a weaker contribution leaves the
                // flag as it was.
                if (contribution >= 0.5f && visible != !texture.mbHidden)
                    texture.mbHidden = !visible;
            }
        }
    }
    if (anyFloat)
        SetDirty(eDirtyTextures);
}
