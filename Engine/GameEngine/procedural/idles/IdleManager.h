#pragma once

#include <map>
#include <vector>

#include "core/text/Symbol.h"
#include "resource/Ptr.h"
#include "shell/Periodic.h"

class IdleGroup;

// The one keeper of idle groups, one per running dialog context, keyed by
// the context's name. Once a frame it deletes the groups with nothing left
// to play or fade, in name order; it looks only at the groups made or told
// of a change since the last sweep (NoteMaybeIdle), so the sweep costs
// nothing while groups play on. Made when the procedural library installs, deleted when
// it uninstalls; main thread only.
class IdleManager : public Periodic {
public:
    IdleManager();
    ~IdleManager() override;

    // The global manager; null outside its lifetime.
    static IdleManager* Get() { return spManager; }

    IdleGroup* FindGroup(Symbol name) const;
    // Null (and nothing made) when a group of that name exists.
    IdleGroup* CreateGroup(Symbol name);
    IdleGroup* GetGroup(Symbol name, bool create);
    // Deletes the group and its instances; false when absent.
    bool RemoveGroup(Symbol name);
    void RemoveAllGroups();
    int GetGroupCount() const { return int(mGroups.size()); }

    // The sweep of inactive groups.
    void Update() override;
    // The group of that name may have nothing left to play.
    void NoteMaybeIdle(Symbol name) { mMaybeIdle.push_back(name); }

private:
    std::map<Symbol, Ptr<IdleGroup>> mGroups;
    // Names to look at in the next sweep, and the sweep's own list (both
    // keep their room: a sweep allocates nothing once warm).
    std::vector<Symbol> mMaybeIdle;
    std::vector<Symbol> mSweeping;
    static inline IdleManager* spManager = nullptr;
};
