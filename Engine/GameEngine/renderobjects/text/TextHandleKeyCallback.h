#pragma once

#include "propertyset/KeyCallbackFunctions.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "resource/HandleBase.h"

// A text object's callback for a key that holds a handle of a dialog type.
// The dialog types live above this library, so the value is checked against
// the description the dialogs' seam gives for their handle, and the object
// keeps the resource by name. A value of any other type, or any value while
// the dialogs are not installed, is not passed on.
class TextHandleKeyCallback : public GuardedKeyCallback, public PooledCallbackStorage<TextHandleKeyCallback> {
public:
    using Setter = void (RenderObject_Text::*)(const String&);
    using Description = MetaClassDescription* (*)();
    static constexpr const char* kPoolTag = "TextHandleKeyCallback";

    TextHandleKeyCallback(RenderObject_Text* target, Setter setter, Description description)
        : GuardedKeyCallback(static_cast<const KeyCallbackTarget*>(target)), mpTarget(target), mpSetter(setter),
          mpDescription(description)
    {
        mCallForm = 7; // the value by address
    }
    ~TextHandleKeyCallback() override { mpTarget = nullptr; }

    void* GetTarget() const override { return mpTarget; }
    bool IsEqual(const FunctionBase* other) const override
    {
        auto* same = dynamic_cast<const TextHandleKeyCallback*>(other);
        return same && same->mpTarget == mpTarget && same->mpSetter == mpSetter;
    }
    MetaClassDescription* GetArgumentDescription() const override { return mpDescription(); }
    void DropTarget() override { mpTarget = nullptr; }
    void Call(void* value, MetaClassDescription* valueDescription) override
    {
        if (!mpTarget || !value || !valueDescription || valueDescription != mpDescription())
            return;
        (mpTarget->*mpSetter)(static_cast<const HandleBase*>(value)->GetObjectName());
    }

private:
    RenderObject_Text* mpTarget;
    Setter mpSetter;
    Description mpDescription;
};
