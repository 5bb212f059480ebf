#pragma once

#include "dialog/elements/DialogBase.h"

// What each element kind answers for itself from its class: its description
// and its default property set (kDefaultProps, null for none).
template <class T>
class DialogElementKind : public DialogBase {
public:
    DialogElementKind(DialogResource* owner, int elemType) : DialogBase(owner) { mDialogElemType = elemType; }

    Handle<PropertySet> GetDefaultProps() override
    {
        return T::kDefaultProps ? Handle<PropertySet>(T::kDefaultProps) : Handle<PropertySet>();
    }
    MetaClassDescription* GetMetaClassDescription() const override { return ::GetMetaClassDescription<T>(); }
};
