/*
 * Holds the phoneme map that lip sync reads and ties it to the meta system that loads and saves
 * it. The constructor seeds the default entries, the setters and a load fill in shapes, and the
 * read-only queries go through FindEntry or walk the map. The static MetaOperation functions are
 * reached through the description built in DescribeMetaClass, which installs them for serializing,
 * naming and loading.
 */
#include "procedural/lipsync/PhonemeTable.h"

#include "animation/chores/Chore.h"
#include "animation/resource/Animation.h"
#include "core/console/ConsoleBase.h"
#include "meta/ContainerDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

// The type Symbol of "Map<String,AnimOrChore,less<String>>", the table's map
// in older files; the type lookup sends it to today's map.
constexpr uint64_t kOldPhonemeMapSymbol = 0x864794AA58A0278Bull;

// The array size is fixed by kNumDefaultPhonemes. With fewer names than that, the remaining slots
// would be default Symbols, and the constructor would add an entry for them too.
const Symbol kDefaultPhonemes[PhonemeTable::kNumDefaultPhonemes] = {
    Symbol("AA"), Symbol("EE"), Symbol("I"),  Symbol("O"),  Symbol("U"),  Symbol("MM"),
    Symbol("FV"), Symbol("TH"), Symbol("LL"), Symbol("NN"), Symbol("SH"), Symbol("Default"),
};

// Compares raw type symbols from the stream's version list. A check made through the type lookup
// could not tell the forms apart, because the old symbol resolves to today's map there.
bool NamesOldMap(MetaStream& stream)
{
    for (const MetaVersionEntry& entry : stream.GetVersionList())
        if (entry.mTypeSymbol.mCrc64 == kOldPhonemeMapSymbol)
            return true;
    return false;
}

} // namespace

PhonemeTable::PhonemeTable()
{
    // try_emplace without arguments builds each entry in place, with an empty shape and priority
    // 0.
    for (const Symbol& phoneme : kDefaultPhonemes)
        mAnimations.try_emplace(phoneme);
}

void PhonemeTable::SetAnimation(Symbol phoneme, const Handle<Animation>& animation)
{
    mAnimations[phoneme].mAnimation.SetAnimation(animation);
}

void PhonemeTable::SetChore(Symbol phoneme, const Handle<Chore>& chore)
{
    mAnimations[phoneme].mAnimation.SetChore(chore);
}

String PhonemeTable::GetAnimationName(Symbol phoneme) const
{
    const PhonemeEntry* entry = FindEntry(phoneme);
    // A missing entry and an entry without a shape both give an empty name, so a caller cannot
    // tell the two apart from this result.
    return entry ? entry->mAnimation.GetName() : String();
}

void PhonemeTable::CollectLoadablePhonemes(Set<Symbol>& phonemes) const
{
    // Load is both the test and the work, so this query can bring resources into memory. The set
    // is added to, not cleared first.
    for (const auto& [phoneme, entry] : mAnimations)
        if (entry.mAnimation.Load())
            phonemes.insert(phoneme);
}

float PhonemeTable::GetLength(Symbol phoneme) const
{
    const PhonemeEntry* entry = FindEntry(phoneme);
    return entry ? entry->mAnimation.GetLength() : 0.0f;
}

MetaOpResult PhonemeTable::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                   MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    // Has to come before the member-wise read, which would take the old payload for today's map.
    // Writing skips the check.
    if (stream && stream->IsReading() && NamesOldMap(*stream)) {
        ConsolePrintf(0, nullptr, "\"%s\": a phoneme table of the older form (phonemes named by text) is not read.\n",
                      stream->GetFileName().c_str());
        stream->SetFailed();
        return eMetaOp_Fail;
    }
    const MetaOpResult result = ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData);
    // The conditional applies to the whole "or" expression. A failure noted only on the stream
    // still fails the table, and a result other than eMetaOp_Fail counts as success.
    return result == eMetaOp_Fail || (stream && stream->HasFailed()) ? eMetaOp_Fail : eMetaOp_Succeed;
}

MetaOpResult PhonemeTable::MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription*,
                                                                MetaMemberDescription*, void*)
{
    // Load results are ignored, so one missing shape does not stop the others from being fetched.
    if (const auto* table = static_cast<const PhonemeTable*>(pObj))
        for (const auto& [phoneme, entry] : table->mAnimations)
            entry.mAnimation.Load();
    return eMetaOp_Succeed;
}

MetaOpResult PhonemeTable::MetaOperation_SetObjectName(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                       void* pUserData)
{
    if (pObj && pUserData)
        static_cast<PhonemeTable*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

MetaClassDescription* PhonemeTable::PhonemeEntry::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"mAnimation", MetaMemberOffset(&PhonemeEntry::mAnimation), 0, &GetMetaClassDescription<AnimOrChore>},
        {"mRelativePriority", MetaMemberOffset(&PhonemeEntry::mRelativePriority), 0, &GetMetaClassDescription<int>},
    };
    d->mLifecycle = &MetaLifecycle<PhonemeEntry>::kTable;
    d->AddMembers(sMembers, kRows);
    return d;
}

MetaClassDescription* PhonemeTable::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"mName", MetaMemberOffset(&PhonemeTable::mName), 0, &GetMetaClassDescription<String>},
        {"mAnimations", MetaMemberOffset(&PhonemeTable::mAnimations), 0, &GetMetaClassDescription<EntryMap>},
    };
    static MetaOperationDescription sOperations[4];
    d->mExtension = "ptable";
    d->mLifecycle = &MetaLifecycle<PhonemeTable>::kTable;
    d->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &MetaOperation_Serialize);
    d->InstallSpecializedOperation(&sOperations[1], eMetaOpSetObjectName, &MetaOperation_SetObjectName);
    d->InstallSpecializedOperation(&sOperations[2], eMetaOpLoadDependentResources,
                                   &MetaOperation_LoadDependentResources);
    // Shares the handler above, which ignores its user data, so a preload fetches every shape
    // whatever time it is given.
    d->InstallSpecializedOperation(&sOperations[3], eMetaOpPreloadAtTime, &MetaOperation_LoadDependentResources);
    d->AddMembers(sMembers, kRows);
    return d;
}
