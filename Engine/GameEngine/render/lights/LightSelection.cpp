/*
 * Chooses the lights that act on one object and files them in its light instance.
 * UpdateInstanceLights places the object's bounds in the world and provides scratch arrays;
 * SelectLightsForObject filters the group's lights into them by type, scores and ranks them. The
 * best point lights then go to the weighted slots and the rest to the instance's sets. The light
 * in slot 0 feeds back into the next update's scoring, which keeps the choice steady from one
 * update to the next.
 */
#include "render/lights/LightSelection.h"

#include <algorithm>

#include "core/list/InsertionSort.h"
#include "core/memory/TempBuffer.h"
#include "render/device/RenderDevice.h"
#include "render/lights/LightFalloff.h"
#include "scene/lights/LightGroup.h"
#include "scene/lights/LightGroupInstance.h"
#include "scene/lights/LightInstance.h"
#include "scene/Scene.h"

namespace {

// Multiplies the score of the light that held slot 0, so another light of the same key status must
// score more than ten times as high to displace it.
constexpr float kPreviousStrongestBonus = 10.0f;
// Vectors shorter than this are left as they are, which avoids dividing by zero when two points
// coincide.
constexpr float kLengthThreshold = 1e-20f;

// Positive colour correction is enough even at zero intensity. Otherwise intensity and dimmer must
// both be positive and the colour must differ from black with alpha 1; black with alpha 0.5 still
// passes.
bool IsCandidate(const LightInstance& light)
{
    if (!light.mbTurnedOn)
        return false;
    if (light.mColorCorrection > 0.0f)
        return true;
    const Color& c = light.mColor;
    const bool coloured = c.r != 0.0f || c.g != 0.0f || c.b != 0.0f || c.a != 1.0f;
    return light.mIntensity > 0.0f && light.mDimmer > 0.0f && coloured;
}

// Key lights first, then the higher score; stable, so equal records keep
// the group's order and frames repeat.
void Rank(LightCandidate* records, int count)
{
    // A negative count becomes 0 here instead of a huge size_t.
    InsertionSort(records, size_t(count > 0 ? count : 0), [](const LightCandidate& a, const LightCandidate& b) {
        if (a.mbKey != b.mbKey)
            return a.mbKey;
        return a.mScore > b.mScore;
    });
}

float PointScore(const LightInstance& light, float baseInfluence, float distance, float radius, const Vector3& toLight,
                 const Vector3& view)
{
    // With distance 10, radius 4 and a light range of 5 to 15, the falloff is 0.7 at distance 8
    // and 0.3 at 12, so the attenuation is 0.5 * (0.49 + 0.09) = 0.29.
    const float attenuation = LightAttenuation(distance, radius, light.mMinDistance, light.mMaxDistance);
    const float wrap = light.mWrapAround;
    // Wrap is added to the influence, not multiplied. A negative wrap makes the score 0, yet the
    // light stays in the list and can still fill a free slot.
    const float influence = wrap >= 0.0f ? baseInfluence + wrap : 0.0f;
    const float specular = 0.5f + 0.5f * light.mSpecularIntensity;
    Vector3 l = toLight;
    const float length = l.Length();
    if (length >= kLengthThreshold)
        l = l / length;
    // A light in the direction of the eye gets 1.0; one at right angles to it or behind the object
    // keeps 0.25, so it is never ruled out by direction alone.
    const float facing = std::max(0.0f, l.Dot(view)) * 0.75f + 0.25f;
    return specular * influence * attenuation * facing;
}

} // namespace

// The caller must point the three arrays of `out` at room for every light of the group, as the
// writes are not bounds-checked. `previousStrongest` is only compared, never dereferenced.
void SelectLightsForObject(const LightGroup& group, const Vector3& centre, float radius, const Vector3& eye,
                           const LightInstance* previousStrongest, LightSelection& out)
{
    Vector3 view = eye - centre;
    const float viewLength = view.Length();
    if (viewLength >= kLengthThreshold)
        view = view / viewLength;

    out.mPointCount = out.mDirectionalCount = out.mSimpleCount = 0;
    out.mpAmbient = nullptr;
    float ambientDistance = 0.0f;
    for (LightInstance* light : group.mLights) {
        if (!IsCandidate(*light))
            continue;
        const Color& c = light->mColor;
        const float luminance = 0.59f * c.g + 0.30f * c.r + 0.11f * c.b;
        const float base = luminance * light->mIntensity * light->mDimmer;
        const bool key = light->mbKeyLight;
        switch (light->mLightType.mLightType) {
        case LightType::eDirectional: out.mpDirectional[out.mDirectionalCount++] = {light, base, key}; break;
        case LightType::eLocalAmbientLight: {
            const float distance = (light->GetWorldTransform().mTrans - centre).LengthSquared();
            // The nearest ambient light wins and the earlier one keeps a tie. Squared distances
            // suffice for comparing, and the light's range plays no part.
            if (!out.mpAmbient || distance < ambientDistance) {
                out.mpAmbient = light;
                ambientDistance = distance;
            }
            break;
        }
        case LightType::ePointLight:
        case LightType::ePointLightSimple: {
            const Vector3 position = light->GetWorldTransform().mTrans;
            const float distance = (centre - position).Length();
            // Drops lights whose range ends short of the bounding sphere: with a maximum of 10 and
            // radius 2, a light 12 away stays and one 13 away goes.
            if (light->mMaxDistance < distance - radius)
                break;
            if (light->mLightType.mLightType == LightType::ePointLightSimple) {
                out.mpSimple[out.mSimpleCount++] = {light, base, key};
                break;
            }
            float score = PointScore(*light, base, distance, radius, position - centre, view);
            if (light == previousStrongest)
                score *= kPreviousStrongestBonus;
            out.mpPoint[out.mPointCount++] = {light, score, key};
            break;
        }
        default: break; // shadow casters and spot lights have their own paths
        }
    }

    Rank(out.mpPoint, out.mPointCount);
    Rank(out.mpDirectional, out.mDirectionalCount);
    Rank(out.mpSimple, out.mSimpleCount);
    // Cut after ranking, so the best lights are the ones kept. With at most three point lights,
    // the fourth-slot fade in UpdateInstanceLights does not apply.
    if (RenderDevice::State().mLegacyLightLimits) {
        out.mPointCount = std::min(out.mPointCount, 3);
        out.mDirectionalCount = std::min(out.mDirectionalCount, 1);
        out.mSimpleCount = 0;
    }
}

void UpdateInstanceLights(LightGroupInstance& instance, Scene* scene, const Transform& objectWorld, const Vector3& eye,
                          bool widen)
{
    float radius = instance.bounds.mRadius;
    if (widen)
        radius *= 1.1f;
    const Vector3 centre = objectWorld.mRot.Rotate(instance.bounds.mCenter) + objectWorld.mTrans;

    // Looked up by name only while the instance has no group; the result is kept for later
    // updates.
    if (!instance.group && scene)
        instance.SetGroup(scene->GetLightGroup(instance.groupName, false));
    LightGroup* group = instance.group;
    // Must be read before the slots are reset and refilled below.
    const LightInstance* previousStrongest = instance.slots[0].mpLight;

    LightSelection selection;
    // The extra record keeps the buffer from being empty for a group without lights. Any one type
    // may claim the whole group, so each array gets full room: 8 lights give 27 records, with
    // directional lights from 9 and simple ones from 18.
    const int room = group ? group->mLights.GetSize() + 1 : 1;
    TempBuffer scratch(sizeof(LightCandidate) * size_t(room) * 3);
    auto* records = static_cast<LightCandidate*>(scratch.GetBuffer());
    if (group && records) {
        selection.mpPoint = records;
        selection.mpDirectional = records + room;
        selection.mpSimple = records + 2 * room;
        SelectLightsForObject(*group, centre, radius, eye, previousStrongest, selection);
    }

    instance.ResetLights();
    const int slotCount = std::min(selection.mPointCount, LightGroupInstance::kSlotCount);
    for (int i = 0; i < slotCount; ++i)
        instance.slots[i] = {selection.mpPoint[i].mpLight, 1.0f};

    // The fourth slot fades out as the fifth light closes in on it, so a
    // light crossing the boundary does not pop.
    if (slotCount == LightGroupInstance::kSlotCount && selection.mPointCount > LightGroupInstance::kSlotCount) {
        const LightCandidate& third = selection.mpPoint[2];
        const LightCandidate& fourth = selection.mpPoint[3];
        const LightCandidate& fifth = selection.mpPoint[4];
        // If only the fourth is a key light, its rank over the fifth does not rest on score, so it
        // keeps full weight.
        if (fourth.mbKey == fifth.mbKey) {
            // Scores of 10, 6 and 2 for third to fifth give (6 - 2) / (10 - 2) = 0.5, and the
            // weight reaches 0 as the fifth meets the fourth. If the third is a key light and the
            // fourth is not, the third may score lower, so the reference is set just above the
            // fourth instead.
            const float reference = third.mbKey != fourth.mbKey ? fourth.mScore + 0.1f : third.mScore;
            const float d = reference - fifth.mScore;
            // When all three scores are equal there is nothing to divide by, and the weight stays
            // 1.
            if (d > 0.0f)
                instance.slots[3].mWeight = (fourth.mScore - fifth.mScore) / d;
        }
    }

    // Point lights beyond the four slots share this set with the simple ones; with four or fewer
    // the loop does nothing.
    for (int i = LightGroupInstance::kSlotCount; i < selection.mPointCount; ++i)
        instance.otherLights.insert(selection.mpPoint[i].mpLight);
    for (int i = 0; i < selection.mSimpleCount; ++i)
        instance.otherLights.insert(selection.mpSimple[i].mpLight);
    for (int i = 0; i < selection.mDirectionalCount; ++i)
        instance.directionalLights.insert(selection.mpDirectional[i].mpLight);
    instance.ambientLight = selection.mpAmbient;
}
