#pragma once

#include <cstdint>

#include "core/list/LinkedList.h"
#include "meta/GetMetaClassDescription.h"
#include "render/effects/binaries/EffectVariantCache.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/effects/effect/Z6Effect.h"
#include "render/resources/Z6RenderResource.h"
#include "resource/Ptr.h"

class HandleObjectInfo;
class MetaStream;

// A compiled effect file ("z6fxb"): one effect type at one feature set and
// quality level, holding a variant per variance key. The effects that draw are
// made from the variants on first request and kept here; a device reset
// destroys them (the variants stay) and they are made again on next use.
// Main thread only.
class Z6EffectBinary : public Z6RenderResource {
public:
    Z6EffectBinary() = default;
    // A binary owns device effects and variant objects; it is never copied.
    Z6EffectBinary(const Z6EffectBinary&) = delete;
    Z6EffectBinary& operator=(const Z6EffectBinary&) = delete;
    ~Z6EffectBinary() override;

    // The effect for `variance`, made from the first variant of the validated
    // key when none is kept yet; null when there is none or it makes none.
    Z6Effect* GetEffect(uint32_t variance);

    // Destroys the effects (never the variants); see the .cpp.
    void ReleaseDeviceObjects() override;

    // Moves the five members and the variants in the stream's direction.
    bool Serialize(MetaStream& stream);

    // Takes a variant at the end of the list.
    void AddVariant(Z6EffectBinaryData* variant) { mVariants.PushBack(variant); }
    const LinkedList<Z6EffectBinaryData, 0>& GetVariants() const { return mVariants; }
    int GetEffectCount() const { return mEffects.GetCount(); }
    HandleObjectInfo* GetResourceRecord() const { return mpResourceRecord.get(); }
    // The type's name, for messages ("" when the type has none).
    const char* GetEffectTypeName() const;

    static const char* GetMetaTypeName() { return "Z6EffectBinary"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    uint32_t mStateCrc = 0;
    int32_t mVersion = 0;
    int32_t mEffectType = 0;
    uint32_t mEffectFeatures = 0;
    int32_t mEffectTechnique = 0;

private:
    void DestroyEffects();
    void DestroyVariants();
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*);
    static MetaOpResult MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                          void*);

    LinkedList<Z6EffectBinaryData, 0> mVariants;
    Ptr<HandleObjectInfo> mpResourceRecord;
    LinkedList<Z6Effect, 0> mEffects;
    EffectVariantCache mEffectMap;
};
