/*
 * Keeps localization names and their indices in two maps, one for each direction of lookup, which
 * have to mirror each other. Add writes both together. A read fills them as stored and then
 * removes whatever breaks the pairing or the index range, so later lookups can rely on both.
 */
#include "dlg/localization/LocalizationRegistry.h"

#include <bitset>

#include "core/console/ConsoleBase.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

// With bit 8 + index, the highest index, 23, lands on bit 31, the last one of a 32-bit tag.
bool IsValidIndex(int index)
{
    return index >= 0 && index < LocalizationRegistry::kMaxLocalizations;
}

} // namespace

int LocalizationRegistry::GetIndex(const String& name) const
{
    auto it = mFlagIndexMap.find(name);
    return it == mFlagIndexMap.end() ? -1 : it->second;
}

// The result refers to the map's own string, so it must not be kept across Clear or a read.
const String& LocalizationRegistry::GetName(int index) const
{
    auto it = mFlagIndexMapReverse.find(index);
    return it == mFlagIndexMapReverse.end() ? String::Empty() : it->second;
}

int LocalizationRegistry::Add(const String& name)
{
    if (const int known = GetIndex(name); known >= 0)
        return known;
    // Collected anew on each call, because a read that dropped entries can leave gaps: with 0, 1
    // and 3 in use the next name gets 2. The range check matters since bitset::set throws for a
    // position outside the set.
    std::bitset<kMaxLocalizations> used;
    for (const auto& [registered, index] : mFlagIndexMap)
        if (IsValidIndex(index))
            used.set(size_t(index));
    for (int index = 0; index < kMaxLocalizations; ++index) {
        if (used.test(size_t(index)))
            continue;
        mFlagIndexMap[name] = index;
        mFlagIndexMapReverse[index] = name;
        return index;
    }
    return -1;
}

void LocalizationRegistry::Clear()
{
    mFlagIndexMap.clear();
    mFlagIndexMapReverse.clear();
}

// The order of the two passes matters. The first removes names whose index is out of range or not
// mirrored, and the second removes indices whose name is now gone. So "a" at 30 in both maps
// counts as two drops, although only the first pass checks the range. With "a" and "b" both at 0
// and the reverse map naming "a", just "b" goes.
int LocalizationRegistry::DropUnmirroredEntries()
{
    int dropped = 0;
    for (auto it = mFlagIndexMap.begin(); it != mFlagIndexMap.end();) {
        auto mirror = mFlagIndexMapReverse.find(it->second);
        if (IsValidIndex(it->second) && mirror != mFlagIndexMapReverse.end() && mirror->second == it->first) {
            ++it;
        } else {
            // erase returns the entry after the removed one, so this branch must not advance the
            // iterator again.
            it = mFlagIndexMap.erase(it);
            ++dropped;
        }
    }
    for (auto it = mFlagIndexMapReverse.begin(); it != mFlagIndexMapReverse.end();) {
        auto mirror = mFlagIndexMap.find(it->second);
        if (mirror != mFlagIndexMap.end() && mirror->second == it->first) {
            ++it;
        } else {
            it = mFlagIndexMapReverse.erase(it);
            ++dropped;
        }
    }
    return dropped;
}

MetaOpResult LocalizationRegistry::MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                           MetaMemberDescription* pContextDescription, void* pUserData)
{
    auto* registry = static_cast<LocalizationRegistry*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!registry || !stream)
        return eMetaOp_Fail;
    if (!stream->IsReading())
        return ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData);
    // The stored maps replace the old contents, so nothing from before may stay to be paired with
    // them.
    registry->Clear();
    // The leading :: picks the generic operation; without it this method would call itself.
    const MetaOpResult result = ::MetaOperation_Serialize(pObj, pClassDescription, pContextDescription, pUserData);
    // An index is a shift of a tag's bits: one out of range must never be used.
    if (const int dropped = registry->DropUnmirroredEntries())
        ConsolePrintf(0, nullptr,
                      "Warning, %d localization registry entries in \"%s\" have an index outside 0 to 23 or no "
                      "matching entry and are dropped\n",
                      dropped, stream->GetFileName().c_str());
    // Dropped entries do not change the result: a read that succeeded still does. The clean-up
    // also runs after a failed read, so the maps mirror each other then too.
    return result;
}

MetaClassDescription* LocalizationRegistry::DescribeMetaClass(MetaClassDescription* description)
{
    static MetaMemberDescription sMembers[2];
    static const MetaMemberRow kRows[2] = {
        {"mFlagIndexMap", MetaMemberOffset(&LocalizationRegistry::mFlagIndexMap), 0,
         &GetMetaClassDescription<Map<String, int>>},
        {"mFlagIndexMapReverse", MetaMemberOffset(&LocalizationRegistry::mFlagIndexMapReverse), 0,
         &GetMetaClassDescription<Map<int, String>>},
    };
    static MetaOperationDescription sOperations[1];
    description->mLifecycle = &MetaLifecycle<LocalizationRegistry>::kTable;
    description->AddMembers(sMembers, kRows);
    // Routes reads made through the description to the method above, so they get the clean-up as
    // well.
    description->InstallSpecializedOperation(&sOperations[0], eMetaOpSerialize, &MetaOperation_Serialize);
    return description;
}
