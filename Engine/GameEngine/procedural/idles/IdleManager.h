#pragma once

#include <map>

#include "core/text/Symbol.h"
#include "resource/Ptr.h"
#include "shell/Periodic.h"

class IdleGroup;

// The one keeper of idle groups, one per running dialog context, keyed by
// the context's name. Once a frame it deletes the groups with nothing left
// to play or fade. Made when the procedural library installs, deleted when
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

private:
    std::map<Symbol, Ptr<IdleGroup>> mGroups;
    static inline IdleManager* spManager = nullptr;
};
