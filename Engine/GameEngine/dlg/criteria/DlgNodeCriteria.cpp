/*
 * Decides whether a dialog node passes a filter on its type id and class flags, and describes that
 * filter to the meta system. Test counts how many tests are in use and how many of them the node
 * matches, then hands both counts to Decide, which turns them into pass or fail.
 * CollectMatchingClassIDs runs the same Test on the prototypes in the node registry to turn a
 * filter into a set of type ids. Nothing is cached, so a changed criterion takes effect at the
 * next call.
 */
#include "dlg/criteria/DlgNodeCriteria.h"

#include <iterator>

#include "dlg/graph/DlgNode.h"
#include "dlg/kinds/DlgClassRegistry.h"
#include "meta/ContainerDescriptions.h"
#include "meta/CoreTypeDescriptions.h"

namespace {

template <class Wrapper, size_t kCount>
MetaClassDescription* DescribeCriteriaEnum(MetaClassDescription* description, const char* const (&names)[kCount],
                                           const int32_t (&values)[kCount])
{
    // Static per instantiation: Wrapper is a template argument, so each enumeration gets its own
    // records although all of them have two names.
    static MetaEnumDescription sNames[kCount];
    EnumWrapperDescriber<Wrapper>::Describe(description, sNames, names, values, int(kCount));
    return description;
}

// How many of the tests in use the node matches decides by this table; a
// combination it does not list fails.
bool Decide(int testType, int defaultResult, int threshold, int inUse, int matched)
{
    using Test = DlgNodeCriteria::EnumTestT;
    using Threshold = DlgNodeCriteria::EnumThresholdT;
    using Default = DlgNodeCriteria::EnumDefaultResultT;
    // A threshold that is neither value leaves both false; the branches below then return the
    // default result.
    const bool any = threshold == Threshold::eAny;
    const bool all = threshold == Threshold::eAll;
    if (testType == Test::eRequired && defaultResult == Default::eDefaultToPass) {
        if (any)
            return inUse == 0 || matched > 0;
        if (all)
            return inUse == 0 || matched == inUse;
        return true;
    }
    if (testType == Test::eRequired && defaultResult == Default::eDefaultToNotPass) {
        if (any)
            return matched > 0;
        return all && inUse > 0 && matched == inUse;
    }
    // Matching counts against the node here. With two tests in use and one matched, eAny fails (1
    // is not 0) while eAll passes (1 < 2), since only a full match is forbidden.
    if (testType == Test::eForbidden && defaultResult == Default::eDefaultToPass) {
        if (any)
            return matched == 0;
        if (all)
            return inUse == 0 || matched < inUse;
        return true;
    }
    if (testType == Test::eForbidden && defaultResult == Default::eDefaultToNotPass) {
        if (any)
            return inUse > 0 && matched == 0;
        return all && inUse > 0 && matched < inUse;
    }
    return false;
}

} // namespace

MetaClassDescription* DlgNodeCriteria::EnumTestT::DescribeMetaClass(MetaClassDescription* description)
{
    static constexpr const char* kNames[] = {"eRequired", "eForbidden"};
    static constexpr int32_t kValues[] = {eRequired, eForbidden};
    return DescribeCriteriaEnum<EnumTestT>(description, kNames, kValues);
}

MetaClassDescription* DlgNodeCriteria::EnumThresholdT::DescribeMetaClass(MetaClassDescription* description)
{
    static constexpr const char* kNames[] = {"eAny", "eAll"};
    static constexpr int32_t kValues[] = {eAny, eAll};
    return DescribeCriteriaEnum<EnumThresholdT>(description, kNames, kValues);
}

MetaClassDescription* DlgNodeCriteria::EnumDefaultResultT::DescribeMetaClass(MetaClassDescription* description)
{
    static constexpr const char* kNames[] = {"eDefaultToPass", "eDefaultToNotPass"};
    static constexpr int32_t kValues[] = {eDefaultToPass, eDefaultToNotPass};
    return DescribeCriteriaEnum<EnumDefaultResultT>(description, kNames, kValues);
}

bool DlgNodeCriteria::Test(const DlgNode* node) const
{
    if (!node)
        return false;
    int inUse = 0;
    int matched = 0;
    // An empty set means the test is not in use, not that it failed, so it adds to neither count.
    if (!mClassIDs.empty()) {
        inUse = 1;
        matched = mClassIDs.Contains(node->GetType()) ? 1 : 0;
    }
    if (mClassFlags.mFlags != 0) {
        ++inUse;
        // With mClassFlags 0x6 and a node that has 0x2, shared is 0x2: enough for eAny, but not
        // for eAll, which needs 0x6. Further bits of the node are masked off and do no harm.
        const uint32_t shared = node->GetClassFlags().mFlags & mClassFlags.mFlags;
        // A threshold of another value counts the test but never matches.
        if ((mFlagsThreshold.mVal == EnumThresholdT::eAny && shared != 0) ||
            (mFlagsThreshold.mVal == EnumThresholdT::eAll && shared == mClassFlags.mFlags))
            ++matched;
    }
    return Decide(mTestType.mVal, mDefaultResult.mVal, mCriteriaThreshold.mVal, inUse, matched);
}

void DlgNodeCriteria::Clear()
{
    // With both tests out of use, mDefaultResult decides alone: Decide gets 0 and 0, which passes
    // under eDefaultToPass and fails under eDefaultToNotPass.
    mClassFlags = Flags();
    mClassIDs.clear();
}

void DlgNodeCriteria::CollectMatchingClassIDs(Set<int>& out) const
{
    out.clear();
    // The prototype can stand in for the nodes of its kind because Test reads just the type and
    // the class flags. A null prototype fails Test, so its kind is left out.
    for (const Ptr<DlgNodeClassInfo>& info : GetNodeRegistry())
        if (info && Test(info->mpPrototype))
            out.insert(info->mTypeId);
}

MetaClassDescription* DlgNodeCriteria::DescribeMetaClass(MetaClassDescription* description)
{
    // Static storage lets the member records outlive this call. A new member needs a row and a
    // larger size on both arrays.
    static MetaMemberDescription sMembers[6];
    static const MetaMemberRow kRows[6] = {
        {"mTestType", MetaMemberOffset(&DlgNodeCriteria::mTestType), 0, &::GetMetaClassDescription<EnumTestT>},
        {"mFlagsThreshold", MetaMemberOffset(&DlgNodeCriteria::mFlagsThreshold), 0,
         &::GetMetaClassDescription<EnumThresholdT>},
        {"mCriteriaThreshold", MetaMemberOffset(&DlgNodeCriteria::mCriteriaThreshold), 0,
         &::GetMetaClassDescription<EnumThresholdT>},
        {"mDefaultResult", MetaMemberOffset(&DlgNodeCriteria::mDefaultResult), 0,
         &::GetMetaClassDescription<EnumDefaultResultT>},
        {"mClassFlags", MetaMemberOffset(&DlgNodeCriteria::mClassFlags), 0, &::GetMetaClassDescription<Flags>},
        {"mClassIDs", MetaMemberOffset(&DlgNodeCriteria::mClassIDs), 0, &::GetMetaClassDescription<Set<int>>},
    };
    description->AddMembers(sMembers, kRows);
    return description;
}
