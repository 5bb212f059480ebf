// A palette's place in the "style" file: its members, then the count of its
// resources and each resource (its overrides, then its animation or chore).
// A count the rest of the stream cannot hold, or a resource that does not
// read, fails the read with one line; the resources this read added go again.
#include "acting/ActingReadFailure.h"
#include "acting/palettes/ActingPalette.h"
#include "acting/palettes/DependentResources.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

namespace {

constexpr const char* kOperation = "ActingPalette::MetaOperation_Serialize";
// The fewest bytes a stored resource takes: its marker and flags.
constexpr int64_t kMinResourceBytes = 8;

// The description of a resource installs no Serialize operation, so its base with the overrides
// goes first and mResource second, in the order they were added there.
MetaOpResult SerializeResource(ActingResource& resource, MetaStream& stream)
{
    return PerformMetaOperation(&resource, ::GetMetaClassDescription<ActingResource>(), nullptr, eMetaOpSerialize,
                                &MetaOperation_Serialize, &stream);
}

// Reports what went wrong but removes nothing; the caller knows how many resources there were
// before and takes the new ones out.
bool ReadResources(ActingPalette& palette, MetaStream& stream)
{
    int32_t count = 0;
    if (stream.ReadData(&count, sizeof(count)) != int(sizeof(count))) {
        ActingReadFailure::Report(stream, kOperation, "the resource count of \"" + palette.mName + "\" is missing");
        return false;
    }
    // Multiplied in 64 bits so that a large count cannot overflow. Five resources need at least 40
    // bytes: with 39 left the count is refused before any resource is created.
    if (count < 0 || int64_t(count) * kMinResourceBytes > stream.GetBytesLeftInBlock()) {
        ActingReadFailure::Report(stream, kOperation,
                                  String::Format("%d resources", int(count)) + " of \"" + palette.mName +
                                      "\" do not fit the stream");
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Added to the palette first and filled afterwards, so a half-read resource is within the
        // caller's reach for removal.
        ActingResource* resource = palette.AddResource(String());
        if (!resource || SerializeResource(*resource, stream) == eMetaOp_Fail || stream.HasFailed()) {
            ActingReadFailure::Report(stream, kOperation,
                                      String::Format("resource %d of %d", int(i + 1), int(count)) + " of \"" +
                                          palette.mName + "\" cannot be read");
            return false;
        }
    }
    return true;
}

} // namespace

MetaOpResult ActingPalette::MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                    void* pUserData)
{
    auto* palette = static_cast<ActingPalette*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    if (!palette || !stream)
        return eMetaOp_Fail;
    ActingReadFailure read;
    // A read appends to the resources already there, so this count marks where its own begin.
    const int resourcesBefore = palette->GetResourceCount();
    // A write needs the bit before the members go out, because mFlags is among them.
    if (stream->IsWriting())
        palette->mFlags.Set(kCurrentVersion);
    // Calls the global operation directly; going through the description would select this very
    // function again.
    if (::MetaOperation_Serialize(palette, ::GetMetaClassDescription<ActingPalette>(), nullptr, stream) ==
            eMetaOp_Fail ||
        stream->HasFailed()) {
        if (stream->IsReading())
            ActingReadFailure::Report(*stream, kOperation, "the members of \"" + palette->mName + "\" cannot be read");
        return eMetaOp_Fail;
    }
    // A read has just replaced mFlags with the stored value, so the bit is set again here.
    palette->mFlags.Set(kCurrentVersion);

    bool ok = true;
    if (stream->IsReading()) {
        ok = ReadResources(*palette, *stream);
        if (!ok) {
            // Nothing half-read stays linked below the palette.
            while (palette->GetResourceCount() > resourcesBefore)
                palette->RemoveResourceAt(palette->GetResourceCount() - 1);
        }
    } else {
        int32_t count = palette->GetResourceCount();
        stream->WriteData(&count, sizeof(count));
        // Each resource is written even after one has failed, since the count before them is
        // already in the stream.
        for (Ptr<ActingResource>& resource : palette->mResourcePtrs)
            ok = SerializeResource(*resource, *stream) != eMetaOp_Fail && ok;
    }
    // Skipped when a resource failed, whether reading or writing.
    if (ok)
        palette->LinkResources();
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

// One resource that fails does not stop the others from loading, but makes the whole result a
// failure.
MetaOpResult ActingPalette::MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription*,
                                                                 MetaMemberDescription*, void* pUserData)
{
    auto* palette = static_cast<ActingPalette*>(pObj);
    if (!palette)
        return eMetaOp_Fail;
    bool ok = true;
    for (Ptr<ActingResource>& resource : palette->mResourcePtrs)
        ok = LoadDependentResources(resource->mResource, pUserData) && ok;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}
