/*
 * Ties a set of lights to the render objects' instances they shine on. Adding or removing a light
 * marks every bound instance, which only flags it to choose its lights again later. Both lists
 * hold plain pointers, so lights and instances have to leave before their storage goes. Searches
 * walk the lights in joining order, so the earliest match wins.
 */
#include "scene/lights/LightGroup.h"

#include "scene/lights/LightGroupInstance.h"
#include "scene/lights/LightInstance.h"

namespace {

bool IsShadowCasting(const LightInstance* light)
{
    return light->CastsShadows();
}

} // namespace

LightGroup::~LightGroup()
{
    // The head is fetched afresh each round because Remove unlinks it. Clearing the instance's
    // group pointer keeps its later LeaveGroup from reaching into this destroyed group.
    while (LightGroupInstance* instance = mInstances.GetHead()) {
        mInstances.Remove(instance);
        instance->group = nullptr;
        instance->ResetLights();
    }
    mLights.Clear();
}

LightGroup* LightGroup::Create(Symbol name)
{
    return TypeBlockPool<LightGroup>::New(name);
}

void LightGroup::Delete(LightGroup* group)
{
    TypeBlockPool<LightGroup>::Delete(group);
}

void LightGroup::AddLight(LightInstance* light)
{
    mLights.Add(light);
    MarkInstancesDirty(LightInstance::kShapeChanged);
}

void LightGroup::RemoveLight(LightInstance* light)
{
    bool removed = false;
    // Walks from the back so that taking out entry i does not shift entries still to be checked:
    // with [A, B, A], removing A takes index 2, then 0.
    for (int i = mLights.GetSize() - 1; i >= 0; --i) {
        if (mLights[i] == light) {
            mLights.RemoveElement(i);
            removed = true;
        }
    }
    if (removed)
        MarkInstancesDirty(LightInstance::kShapeChanged);
}

bool LightGroup::HasLight(const LightInstance* light) const
{
    for (const LightInstance* member : mLights)
        if (member == light)
            return true;
    return false;
}

void LightGroup::MarkInstancesDirty(int /*changeCode*/)
{
    for (LightGroupInstance* instance = mInstances.GetHead(); instance;
         instance = LinkedList<LightGroupInstance, 0>::Next(instance))
        instance->MarkLightsDirty();
}

void LightGroup::AddInstance(LightGroupInstance* instance)
{
    mInstances.PushBack(instance);
}

void LightGroup::InsertInstanceAfter(const LightGroupInstance* source, LightGroupInstance* instance)
{
    // A source bound to this group is linked here, so its successor is ours.
    LightGroupInstance* next = LinkedList<LightGroupInstance, 0>::Next(const_cast<LightGroupInstance*>(source));
    // Inserting before the source's successor puts the copy directly behind the source.
    mInstances.Insert(next, instance);
}

void LightGroup::RemoveInstance(LightGroupInstance* instance)
{
    mInstances.Remove(instance);
}

LightInstance* LightGroup::FindShadowCastingLight() const
{
    // A caster that is turned off is passed over, so this can return null while
    // HasShadowCastingLight is true.
    for (LightInstance* light : mLights)
        if (IsShadowCasting(light) && light->mbTurnedOn)
            return light;
    return nullptr;
}

void LightGroup::CollectSpotLights(DCArray<LightInstance*>& list) const
{
    // Emptied first, so a caller can reuse one array without old entries staying in it.
    list.Clear();
    for (LightInstance* light : mLights)
        if (IsSpotLight(light))
            list.Add(light);
}

bool LightGroup::HasShadowCastingLight() const
{
    for (const LightInstance* light : mLights)
        if (IsShadowCasting(light))
            return true;
    return false;
}

bool LightGroup::IsSpotLight(const LightInstance* light)
{
    const int32_t type = light->mLightType.mLightType;
    return type == LightType::eSpotLight || type == LightType::eSpotLightMultiply;
}

bool LightGroup::HasSpotLight() const
{
    for (const LightInstance* light : mLights)
        if (IsSpotLight(light))
            return true;
    return false;
}
