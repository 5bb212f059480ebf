/*
 * Describes the render object base to the reflection system: four fields with their types and
 * offsets, and a lifecycle table for an abstract class.
 */
#include <iterator>

#include "meta/Long32.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaLifecycle.h"
#include "resource/Ptr.h"
#include "scene/render/RenderObjectInterface.h"

namespace {

// The interface is abstract: offsets are measured on the smallest object.
class Probe : public RenderObjectInterface {
public:
    void SubmitToRenderLists(const RenderSubmitContext&) override {}
};

} // namespace

MetaClassDescription* RenderObjectInterface::DescribeMetaClass(MetaClassDescription* d)
{
    // Built with the default null scene, so the probe joins no scene's list.
    const Probe probe;
    const auto* base = reinterpret_cast<const char*>(static_cast<const RenderObjectInterface*>(&probe));
    // Distances are taken from the interface part, not from the list node bases, so they apply to
    // a RenderObjectInterface pointer.
    auto offset = [&](const auto& field) {
        return static_cast<uint32_t>(reinterpret_cast<const char*>(&field) - base);
    };
    // The scene and the agent are described as the shared counted pointer.
    const MetaMemberRow members[] = {
        {"mpScene", offset(probe.mpScene), 0, &GetMetaClassDescription<Ptr<PtrBase>>},
        {"mpAgent", offset(probe.mpAgent), 0, &GetMetaClassDescription<Ptr<PtrBase>>},
        {"mRenderLayer", offset(probe.mRenderLayer), 0, &GetMetaClassDescription<int>},
        {"mRenderDirty", offset(probe.mRenderDirty), 0, &GetMetaClassDescription<ULong32>},
    };
    // Static, since the description outlives this call; its size follows the rows above.
    static MetaMemberDescription sMembers[std::size(members)];
    d->mLifecycle = &MetaLifecycleAbstract<RenderObjectInterface>::kTable;
    d->AddMembers(sMembers, members);
    return d;
}
