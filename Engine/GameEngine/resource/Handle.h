#pragma once

#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaStream.h"
#include "meta/MetaTypeName.h"
#include "resource/HandleBase.h"
#include "resource/seams/HandleValueSeam.h"

// A handle bound to resource type T: a name given to it finds or makes the
// cache record with T's description.
template <class T>
class Handle : public HandleBase {
public:
    Handle() = default;
    Handle(HandleObjectInfo* record) : HandleBase(record) {}
    Handle(const Ptr<HandleObjectInfo>& record) : HandleBase(record) {}
    Handle(const String& name) { SetObject(name, GetMetaClassDescription<T>()); }
    explicit Handle(const char* name) { SetObject(String(name), GetMetaClassDescription<T>()); }

    T* GetObject() const { return static_cast<T*>(HandleBase::GetObject()); }
    T* operator->() const { return GetObject(); }

    static const char* GetMetaTypeName()
    {
        static const char* const name = MetaTemplateTypeName<T>("Handle");
        return name;
    }

    // Writes the name whatever the record's state; a name read binds to T.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                void* pUserData)
    {
        return SerializeName(static_cast<Handle*>(pObj), static_cast<MetaStream*>(pUserData), false,
                             GetMetaClassDescription<T>());
    }

    // A String names the resource; another handle converts through its name,
    // so the result is bound to T whatever the source was bound to. Nothing
    // else converts to a handle: the containers' element-wise conversion, the
    // general fallback, would take the handle for a container.
    static MetaOpResult MetaOperation_ConvertFrom(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                  void* pUserData)
    {
        auto* handle = static_cast<Handle*>(pObj);
        auto* info = static_cast<ConvertFromInfo*>(pUserData);
        if (!info || !info->mpFromObjDescription || !info->mpFromObject)
            return eMetaOp_NotImplemented;
        if (info->mpFromObjDescription == GetMetaClassDescription<String>()) {
            handle->SetObject(*static_cast<const String*>(info->mpFromObject), GetMetaClassDescription<T>());
            return eMetaOp_Succeed;
        }
        if (info->mpFromObjDescription->mFlags & eMetaClass_Handle) {
            const String name = static_cast<const HandleBase*>(info->mpFromObject)->GetObjectName();
            handle->SetObject(name, GetMetaClassDescription<T>());
            return eMetaOp_Succeed;
        }
        return eMetaOp_NotImplemented;
    }

    // Operation 48: a computed value of handles to T, made by the animated
    // values through their seam.
    static MetaOpResult MetaOperation_CreateComputedValue(void*, MetaClassDescription*, MetaMemberDescription*,
                                                          void* pUserData)
    {
        return HandleValueSeam<T>::Get().CreateComputedValue(pUserData);
    }

    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        static MetaMemberDescription sBase;
        static MetaOperationDescription sOperations[9];
        d->mFlags |= eMetaClass_BuiltInValue | eMetaClass_Handle;
        d->mLifecycle = &MetaLifecycle<Handle>::kTable;
        d->AddMember(&sBase, "Baseclass_HandleBase", 0, eMetaMember_BaseClass, &GetMetaClassDescription<HandleBase>);
        d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &MetaOperation_Serialize);
        d->InstallSpecializedOperation(&sOperations[1], eMetaOpObjectState, &HandleBase::MetaOperation_ObjectState);
        d->InstallSpecializedOperation(&sOperations[2], eMetaOpEquivalence, &HandleBase::MetaOperation_Equivalence);
        d->InstallSpecializedOperation(&sOperations[3], eMetaOpConvertFrom, &MetaOperation_ConvertFrom);
        d->InstallSpecializedOperation(&sOperations[4], eMetaOpLoadDependentResources,
                                       &HandleBase::MetaOperation_LoadDependentResources);
        d->InstallSpecializedOperation(&sOperations[5], eMetaOpGetObjectName, &HandleBase::MetaOperation_GetObjectName);
        d->InstallSpecializedOperation(&sOperations[6], eMetaOpCreateComputedValue, &MetaOperation_CreateComputedValue);
        d->InstallSpecializedOperation(&sOperations[7], eMetaOpFromString, &HandleBase::MetaOperation_FromString);
        d->InstallSpecializedOperation(&sOperations[8], eMetaOpPreloadAtTime, &HandleBase::MetaOperation_PreloadAtTime);
        return d;
    }
};
