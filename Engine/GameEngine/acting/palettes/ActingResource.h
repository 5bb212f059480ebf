#pragma once

#include <cstdint>

#include "acting/overrides/ActingOverridablePropOwner.h"
#include "animation/chores/AnimOrChore.h"
#include "core/text/String.h"

// One gesture of a palette: an animation or a chore with its own overrides,
// whose parent is the palette's set. Owned by its palette.
class ActingResource : public ActingOverridablePropOwner {
public:
    // Bit 0 of mRuntimeFlags: picked in the current round of its palette.
    static constexpr uint32_t kUsed = 0x1;

    ActingResource() = default;
    explicit ActingResource(const Handle<PropertySet>& parent) : ActingOverridablePropOwner(parent) {}
    ActingResource(const ActingResource& other) = default;
    ActingResource& operator=(const ActingResource& other) = default;

    // The overrides into the target, linked to `parent`, and the same
    // animation or chore (both handles and the lock).
    void CopyTo(ActingResource& target, const Handle<PropertySet>& parent) const;
    const String& GetResourceName() const { return mResource.GetName(); }
    bool IsUsed() const { return (mRuntimeFlags & kUsed) != 0; }
    void SetUsed(bool used) { mRuntimeFlags = used ? (mRuntimeFlags | kUsed) : (mRuntimeFlags & ~kUsed); }

    static const char* GetMetaTypeName() { return "ActingResource"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    AnimOrChore mResource;
    // Not stored.
    uint32_t mRuntimeFlags = 0;
};
