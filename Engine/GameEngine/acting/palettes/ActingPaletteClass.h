#pragma once

#include <cstdint>

#include "acting/overrides/ActingOverridablePropOwner.h"
#include "acting/palettes/ActingPalette.h"
#include "acting/palettes/ActingPaletteGroup.h"
#include "animation/chores/AnimOrChore.h"
#include "containers/DCArray.h"
#include "core/object/UID.h"
#include "core/text/String.h"
#include "meta/Flags.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

class StyleGuide;

// One mood of an actor: its idle groups and its gesture palettes. The class
// owns both (the arrays' pointers count nothing) and hands out their ids from
// its own generator; it always has a default group, and every palette names
// one of its groups. Copies hold copies of every palette and group, so each
// object is deleted exactly once. Main thread only.
class ActingPaletteClass : public UID::Generator, public UID::Owner, public ActingOverridablePropOwner {
public:
    // Bit 0 of mFlags: written by this version.
    static constexpr uint32_t kCurrentVersion = 0x1;

    // Named "please enter class name", with the group "Default" (id 1) as its
    // default group.
    ActingPaletteClass();
    ActingPaletteClass(const ActingPaletteClass& other);
    ActingPaletteClass& operator=(const ActingPaletteClass& other);
    ~ActingPaletteClass() override;

    // ---- lookups (null when none) ----
    // The group of mDefaultPaletteGroupID, else the first group.
    ActingPaletteGroup* GetDefaultPaletteGroup() const;
    // First group whose name equals `name` ignoring case.
    ActingPaletteGroup* FindPaletteGroup(const String& name) const;
    ActingPaletteGroup* FindPaletteGroupByUID(int id) const;
    ActingPalette* FindPaletteByUID(int id) const;
    // Empties `out`, then the palettes of the group in class order.
    void GetPalettesOfGroup(DCArray<Ptr<ActingPalette>>& out, int groupId) const;
    bool AnyResourceLoaded() const;
    int GetPaletteCount() const { return mPalettePtrs.GetSize(); }
    int GetPaletteGroupCount() const { return mPaletteGroupPtrs.GetSize(); }
    ActingPalette* GetPalette(int index) const;
    ActingPaletteGroup* GetPaletteGroup(int index) const;

    // ---- editing ----
    // A new palette in the default group with the next id, inheriting from the
    // class; null when the array cannot grow.
    ActingPalette* AddPalette();
    // The first palette with the id; nothing when there is none.
    void RemovePalette(int id);
    void ClearPalettes();
    // A new group with the next id and weight 1; an empty name becomes the
    // first free "New Group n" (n = 1, 2, ..., compared ignoring case).
    ActingPaletteGroup* AddPaletteGroup(const String& name);
    // Adds the group "Default" and makes it the default group.
    ActingPaletteGroup* CreateDefaultGroup();
    // Refused, with a warning, for the default group; nothing for an id the
    // class does not have. The group's palettes are destroyed, or join the
    // default group, as `deletePalettes` says.
    void RemovePaletteGroup(int id, bool deletePalettes);
    void ClearPaletteGroups();
    // The class into `target` with `parent` above its overrides: the groups
    // (ids kept), the generator, default group, alternate names and name,
    // copies of the palettes (ids kept); then the target takes a fresh id from
    // `ids`.
    void CopyTo(ActingPaletteClass& target, UID::Generator& ids, const Handle<PropertySet>& parent) const;
    // Links every palette's set to the class's.
    void LinkPalettes();

    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static MetaOpResult MetaOperation_LoadDependentResources(void* pObj, MetaClassDescription* pClassDescription,
                                                             MetaMemberDescription* pContextDescription,
                                                             void* pUserData);

    // ---- mood idles at run time (acting/idles/) ----
    // Per agent and idle slot, a chain of statuses, each looping one idle on
    // its own controller and fading in over the one before it.
    class PaletteClassStatus;
    class PaletteClassMonitor;
    // Slots 1 to 4 each keep a chain; a request for slot 5 acts on slot 4 (as
    // the style module's re-apply does) and any other slot is ignored (false).
    // The group -1 means the class's default group; a null class stops the
    // slot. False only when nothing had to change.
    static bool SetActivePaletteClass(int slot, const String& agentName, const Handle<StyleGuide>& guide,
                                      ActingPaletteClass* paletteClass, int groupId, int ownerId);
    // An explicit animation or chore instead of a mood; an empty name stops
    // the slot. False when the request is ignored.
    static bool SetActiveIdle(int slot, const String& agentName, const AnimOrChore& idle, int ownerId);
    // The agent's newest status of the slot; null when none and for a slot
    // outside 1 to 4.
    static PaletteClassStatus* FindCurrentStatus(int slot, const String& agentName);
    // Ends every status the owner (a classic dialog run) requested, at once,
    // and clears the style keys of the agents that had one.
    static void ReleaseOwnedStatuses(int ownerId);
    // Deletes every finished status.
    static void PurgeFinishedStatuses();

    static const char* GetMetaTypeName() { return "ActingPaletteClass"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    String mName = "please enter class name";
    DCArray<Ptr<ActingPalette>> mPalettePtrs;
    DCArray<Ptr<ActingPaletteGroup>> mPaletteGroupPtrs;
    DCArray<String> mAlternateNames;
    int32_t mDefaultPaletteGroupID = -1;
    Flags mFlags;
    bool mInstantChange = false;

private:
    friend class ActingPaletteClassReader;

    void CopyContentsFrom(const ActingPaletteClass& other);
};
