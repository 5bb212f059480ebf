/*
 * Loads and saves a compiled effect binary, and turns its variants into effects on demand.
 * Serialize moves the described members, then a count, then one block per variant holding a class
 * Symbol and the variant's data. GetEffect asks the cache first and makes an effect from a
 * matching variant only on a miss. The two lists own their objects while the cache holds plain
 * pointers to the effects, so the cache is emptied whenever the effects are destroyed.
 */
#include "render/effects/binaries/Z6EffectBinary.h"

#include <memory>

#include "core/console/ConsoleBase.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "render/effects/binaries/EffectStateHash.h"
#include "render/effects/binaries/EffectVariantClasses.h"
#include "render/effects/types/EffectTypes.h"
#include "resource/HandleObjectInfo.h"

namespace {

// The least a stored variant takes: its block word and its class Symbol.
constexpr int kMinVariantBytes = 12;

} // namespace

Z6EffectBinary::~Z6EffectBinary()
{
    DestroyVariants();
    // The cache is emptied before the effects are deleted, so it never holds pointers to deleted
    // objects.
    mEffectMap.Clear();
    DestroyEffects();
    mpResourceRecord = nullptr;
}

const char* Z6EffectBinary::GetEffectTypeName() const
{
    // The type index comes from the file and may have no table entry. Messages about such a binary
    // still call this, so it falls back to an empty string.
    const EffectTypeInfo* info = GetEffectTypeInfo(mEffectType);
    return info && info->mName ? info->mName : "";
}

Z6Effect* Z6EffectBinary::GetEffect(uint32_t variance)
{
    // The lambda runs only when neither the requested nor the validated key is cached. It captures
    // by reference, which is fine because GetEffect calls it before returning.
    return mEffectMap.GetEffect(variance, mEffectType, mEffectFeatures, mEffectTechnique, [&](uint32_t validated) {
        // The first variant of the key wins; later duplicates are never used.
        Z6EffectBinaryData* variant = mVariants.GetHead();
        // The search uses the validated key, not the requested one, so a variant is found only if
        // its stored mVariance equals what validation produces.
        while (variant && variant->mVariance != validated)
            variant = LinkedList<Z6EffectBinaryData, 0>::Next(variant);
        if (!variant)
            return static_cast<Z6Effect*>(nullptr);
        AddVramSize(variant->GetVideoMemorySize());
        Z6Effect* effect = variant->CreateEffect(*this);
        if (effect) {
            // The list takes ownership here, and the effect is already in it when OnCreated runs.
            mEffects.PushBack(effect);
            effect->OnCreated();
        }
        return effect;
    });
}

void Z6EffectBinary::DestroyEffects()
{
    while (Z6Effect* effect = mEffects.GetHead()) {
        // An effect is unlinked before it is deleted, so the list never points at freed memory and
        // GetHead gives the next one.
        mEffects.Remove(effect);
        delete effect;
    }
}

void Z6EffectBinary::DestroyVariants()
{
    while (Z6EffectBinaryData* variant = mVariants.GetHead()) {
        mVariants.Remove(variant);
        delete variant;
    }
}

void Z6EffectBinary::ReleaseDeviceObjects()
{
    // Without a resource record nothing is released: the effects, the cached keys and the VRAM
    // size stay as they are.
    if (!mpResourceRecord)
        return;
    mEffectMap.Clear();
    DestroyEffects();
    // GetEffect adds a variant's size each time it makes an effect, so the total must restart from
    // zero or remade effects would be counted twice.
    SetVramSize(0);
    // A binary without variants is reloaded from its file; the reload may
    // replace this object, so nothing touches it afterwards.
    if (mVariants.IsEmpty())
        mpResourceRecord->Reload(String());
}

bool Z6EffectBinary::Serialize(MetaStream& stream)
{
    // mStateCrc is itself one of the members moved next, so it has to be computed before them. On
    // reading, the stored value replaces it.
    if (stream.IsWriting())
        mStateCrc = ComputeEffectStateHash();
    ::MetaOperation_Serialize(this, GetMetaClassDescription<Z6EffectBinary>(), nullptr, &stream);
    if (stream.HasFailed())
        return false;
    if (stream.IsReading())
        ConsolePrintf(0, nullptr, "%s...\n", stream.GetFileName().c_str());

    // The list's count matters only for writing; on reading, the stream overwrites it with the
    // stored count.
    uint32_t count = uint32_t(mVariants.GetCount());
    stream.Serialize(&count, 4);
    if (stream.HasFailed())
        return false;
    // The count is tested against the bytes left before any variant is made. A count of 100 needs
    // at least 1200 bytes and is refused when 1000 remain; the 64-bit product keeps a very large
    // count from wrapping past the test.
    if (stream.IsReading() && int64_t(count) * kMinVariantBytes > stream.GetBytesLeftInBlock()) {
        ConsolePrintf(0, "Render", "In Effect %s, %u variants cannot fit in \"%s\"\n", GetEffectTypeName(), count,
                      stream.GetFileName().c_str());
        stream.SetFailed();
        return false;
    }

    if (stream.IsWriting()) {
        for (Z6EffectBinaryData* variant = mVariants.GetHead(); variant;
             variant = LinkedList<Z6EffectBinaryData, 0>::Next(variant)) {
            Symbol symbol = EffectVariantClasses::Find(*variant);
            // Each variant gets a block of its own, which lets a reader that does not know the
            // class skip the data. The Symbol comes first because the reader needs it to choose
            // the object that reads the rest.
            stream.BeginBlock();
            PerformMetaOperation(&symbol, GetMetaClassDescription<Symbol>(), nullptr, eMetaOpSerialize,
                                 &::MetaOperation_Serialize, &stream);
            variant->Serialize(stream);
            stream.EndBlock();
        }
        return !stream.HasFailed();
    }

    for (uint32_t i = 0; i < count && !stream.HasFailed(); ++i) {
        stream.BeginBlock();
        Symbol symbol;
        PerformMetaOperation(&symbol, GetMetaClassDescription<Symbol>(), nullptr, eMetaOpSerialize,
                             &::MetaOperation_Serialize, &stream);
        std::unique_ptr<Z6EffectBinaryData> variant = EffectVariantClasses::Create(symbol);
        if (!variant) {
            // Stored files carry no class text, so the quotes stay empty.
            ConsolePrintf(0, "Render", "In Effect %s, Unrecognized Z6EffectData '%s'\n", GetEffectTypeName(), "");
            // An unknown kind is not an error for the binary: its data is passed over and the loop
            // goes on with the next variant.
            stream.SkipToEndOfBlock();
        } else if (variant->Serialize(stream)) {
            // The list takes ownership only after a successful read. Otherwise the unique_ptr
            // frees the variant at the end of this pass, and those read earlier stay in the list.
            mVariants.PushBack(variant.release());
        }
        stream.EndBlock();
    }
    return !stream.HasFailed();
}

// The meta system enters here and is passed on to Serialize, which calls the global
// ::MetaOperation_Serialize for the plain members. Without the leading :: there, the name would
// mean this function and the two would call each other without end.
MetaOpResult Z6EffectBinary::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                     void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!pObj || !stream)
        return eMetaOp_Fail;
    return static_cast<Z6EffectBinary*>(pObj)->Serialize(*stream) ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaOpResult Z6EffectBinary::MetaOperation_SetHandleObjectInfo(void* pObj, MetaClassDescription*,
                                                               MetaMemberDescription*, void* pUserData)
{
    auto* binary = static_cast<Z6EffectBinary*>(pObj);
    auto* record = static_cast<HandleObjectInfo*>(pUserData);
    binary->mpResourceRecord = record;
    // A null record just detaches the binary, and a binary with no VRAM size yet leaves the
    // record's sizes untouched.
    if (record && binary->GetVramSize() != 0) {
        record->SetMemorySizeKB(uint32_t(sizeof(Z6EffectBinary)));
        record->SetVramSizeKB(uint32_t(binary->GetVramSize()));
    }
    return eMetaOp_Succeed;
}

MetaClassDescription* Z6EffectBinary::DescribeMetaClass(MetaClassDescription* d)
{
    // Static storage keeps the addresses handed to the description valid after this returns. The
    // array sizes match the five AddMember and two Install calls below, so a new member or
    // operation needs a larger array.
    static MetaMemberDescription sMembers[5];
    static MetaOperationDescription sOperations[2];
    d->mExtension = "z6fxb";
    // The class flag of the render resources (meshes, textures, fonts and
    // effects); nothing reads it.
    constexpr uint32_t kResourceClassFlag = 0x200000;
    d->mFlags |= kResourceClassFlag;
    d->mLifecycle = &MetaLifecycle<Z6EffectBinary>::kTable;
    d->AddMember(&sMembers[0], "mStateCrc", MetaMemberOffset(&Z6EffectBinary::mStateCrc), 0,
                 &GetMetaClassDescription<uint32_t>);
    d->AddMember(&sMembers[1], "mVersion", MetaMemberOffset(&Z6EffectBinary::mVersion), 0,
                 &GetMetaClassDescription<int32_t>);
    d->AddMember(&sMembers[2], "mEffectType", MetaMemberOffset(&Z6EffectBinary::mEffectType), 0,
                 &GetMetaClassDescription<int32_t>);
    d->AddMember(&sMembers[3], "mEffectFeatures", MetaMemberOffset(&Z6EffectBinary::mEffectFeatures), 0,
                 &GetMetaClassDescription<uint32_t>);
    d->AddMember(&sMembers[4], "mEffectTechnique", MetaMemberOffset(&Z6EffectBinary::mEffectTechnique), 0,
                 &GetMetaClassDescription<int32_t>);
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpSetHandleObjectInfo, &MetaOperation_SetHandleObjectInfo);
    return d;
}
