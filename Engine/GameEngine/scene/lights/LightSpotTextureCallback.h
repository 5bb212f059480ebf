#pragma once

#include "propertyset/KeyCallbackFunctions.h"
#include "scene/lights/LightInstance.h"
#include "shell/seams/RenderSeam.h"

// The "Light Spot Texture" key's callback. The texture type lives above the
// scenes, so the value is checked against the renderer's description of its
// handle, not a type known here; the light reports a value of another type.
class LightSpotTextureCallback : public GuardedKeyCallback, public PooledCallbackStorage<LightSpotTextureCallback> {
public:
    static constexpr const char* kPoolTag = "LightSpotTextureCallback";

    explicit LightSpotTextureCallback(LightInstance* light)
        : GuardedKeyCallback(static_cast<const KeyCallbackTarget*>(light)), mpLight(light)
    {
        mCallForm = 7; // the value by address
    }
    ~LightSpotTextureCallback() override { mpLight = nullptr; }

    void* GetTarget() const override { return mpLight; }
    bool IsEqual(const FunctionBase* other) const override
    {
        auto* same = dynamic_cast<const LightSpotTextureCallback*>(other);
        return same && same->mpLight == mpLight;
    }
    MetaClassDescription* GetArgumentDescription() const override
    {
        return RenderSeam::Get().GetZ6TextureHandleDescription();
    }
    void SetTarget(void* target) override
    {
        mpLight = static_cast<LightInstance*>(target);
        Rebind(mpLight ? static_cast<const KeyCallbackTarget*>(mpLight) : nullptr);
    }
    void DropTarget() override { mpLight = nullptr; }
    void Call(void* value, MetaClassDescription* valueDescription) override
    {
        if (mpLight && value)
            mpLight->SetSpotTexture(value, valueDescription);
    }

private:
    LightInstance* mpLight;
};
