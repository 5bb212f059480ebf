// The stored form of an owner: u32 0xBEEFF00D, the framed flags, and the
// override set only when bit 0 of the flags is clear. The set is written
// without its parents: each container links its children again after a load.
// Streams from before the marker hold the set alone.
#include <cstddef>

#include "acting/ActingReadFailure.h"
#include "acting/overrides/ActingOverridablePropOwner.h"
#include "meta/MetaLifecycle.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "propertyset/PropertySet.h"

namespace {

// Writes fail without a line: the stream's writer reports them.
void ReportUnreadable(MetaStream& stream, const char* what)
{
    if (stream.IsReading())
        ActingReadFailure::Report(stream, "ActingOverridablePropOwner::MetaOperation_Serialize",
                                  String(what) + " cannot be read");
}

} // namespace

bool ActingOverridablePropOwner::ReadOverrides(MetaStream& stream)
{
    // Read unlinked: the payload's own parent list would replace the link.
    PropertySet& set = EnsureOverrides();
    set.UnlinkFromParents();
    set.ClearKeys(false);
    const bool read = PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                           &::MetaOperation_Serialize, &stream) != eMetaOp_Fail;
    if (!read || stream.HasFailed() || set.IsIncomplete()) {
        DestroyOverrides();
        ReportUnreadable(stream, "the acting overrides");
        return false;
    }
    set.UnlinkFromParents();
    LinkParent();
    return true;
}

bool ActingOverridablePropOwner::WriteOverrides(MetaStream& stream)
{
    PropertySet& set = EnsureOverrides();
    set.UnlinkFromParents();
    const bool written = PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpSerialize,
                                              &::MetaOperation_Serialize, &stream) != eMetaOp_Fail;
    SetParent(mhParent);
    return written;
}

MetaOpResult ActingOverridablePropOwner::MetaOperation_Serialize(void* pObj, MetaClassDescription*,
                                                                 MetaMemberDescription*, void* pUserData)
{
    auto* owner = static_cast<ActingOverridablePropOwner*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!owner || !stream)
        return eMetaOp_Fail;
    ActingReadFailure read;

    const int start = stream->Tell();
    owner->mSerializationFlags = Flags();
    if (!owner->mpOverrides || owner->mpOverrides->mKeyMap.empty())
        owner->mSerializationFlags.Set(kNoOverrides);

    uint32_t marker = kStoredFormMarker;
    if (stream->Serialize(&marker, sizeof(marker)) != int(sizeof(marker))) {
        ReportUnreadable(*stream, "the acting overrides");
        return eMetaOp_Fail;
    }
    const bool hasMarker = marker == kStoredFormMarker;
    bool ok = true;
    if (hasMarker) {
        ok = ::MetaOperation_Serialize(owner, GetMetaClassDescription<ActingOverridablePropOwner>(), nullptr, stream) !=
                 eMetaOp_Fail &&
             !stream->HasFailed();
        if (!ok) {
            ReportUnreadable(*stream, "the acting override flags");
            return eMetaOp_Fail;
        }
    } else {
        // The older form: the four bytes belong to the set. A stream that
        // cannot go back (an enciphered one) cannot give them again.
        stream->Seek(start, 0);
        if (stream->Tell() != start) {
            ReportUnreadable(*stream, "the acting overrides of the older form");
            return eMetaOp_Fail;
        }
    }

    if (!owner->mSerializationFlags.Test(kNoOverrides) || !hasMarker) {
        if (stream->IsReading())
            ok = owner->ReadOverrides(*stream);
        else
            ok = owner->WriteOverrides(*stream);
    } else if (stream->IsReading() && owner->mpOverrides) {
        // Read into an owner that had keys: the stored owner has none.
        owner->mpOverrides->ClearKeys(false);
    }
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaClassDescription* ActingOverridablePropOwner::DescribeMetaClass(MetaClassDescription* d)
{
    static MetaMemberDescription sFlags;
    static MetaOperationDescription sSerialize;
    d->mLifecycle = &MetaLifecycle<ActingOverridablePropOwner>::kTable;
    d->InstallSpecializedOperation(&sSerialize, eMetaOpSerialize, &MetaOperation_Serialize);
    d->AddMember(&sFlags, "mSerializationFlags", MetaMemberOffset(&ActingOverridablePropOwner::mSerializationFlags), 0,
                 &GetMetaClassDescription<Flags>);
    return d;
}
