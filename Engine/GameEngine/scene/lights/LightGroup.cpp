#include "scene/lights/LightGroup.h"

#include "scene/seams/RenderObjectsSeam.h"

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
    MarkInstancesDirty(0);
}

void LightGroup::RemoveLight(LightInstance* light)
{
    for (int i = 0; i < mLights.GetSize(); ++i) {
        if (mLights[i] == light) {
            mLights.RemoveElement(i);
            break;
        }
    }
    MarkInstancesDirty(0);
}

bool LightGroup::HasLight(const LightInstance* light) const
{
    for (const LightInstance* member : mLights)
        if (member == light)
            return true;
    return false;
}

void LightGroup::MarkInstancesDirty(int changeCode)
{
    RenderObjectsSeam::Get().LightGroupMarkInstancesDirty(this, changeCode);
}
