#pragma once

#include <map>

#include "core/text/Symbol.h"
#include "resource/Ptr.h"

class IdleInstance;
class IdleManager;

// The idle slots of one running dialog context: one instance per slot
// number, owned by the group and deleted with it. A group made by the
// manager tells it whenever it may have nothing left to play.
class IdleGroup {
public:
    IdleGroup() = default;
    IdleGroup(IdleManager* manager, Symbol key) : mpManager(manager), mKey(key) {}
    ~IdleGroup();
    IdleGroup(const IdleGroup&) = delete;
    IdleGroup& operator=(const IdleGroup&) = delete;

    IdleInstance* FindInstance(int slot) const;
    // Null when the slot has one already.
    IdleInstance* CreateInstance(int slot);
    IdleInstance* GetInstance(int slot, bool create);
    // Deletes the instance (its controllers stopped); false when absent.
    bool RemoveInstance(int slot);
    void RemoveAllInstances();
    // The instances that play or fade anything.
    int CountActiveInstances() const;
    // FadeOut on every instance, in slot order.
    void FadeOutAll(int style, float time);
    int GetInstanceCount() const { return int(mInstances.size()); }
    // An instance stopped playing, or one went: the manager's next sweep
    // looks at this group.
    void NoteMaybeIdle();

    Symbol mName;

private:
    std::map<int, Ptr<IdleInstance>> mInstances;
    IdleManager* mpManager = nullptr;
    Symbol mKey; // the manager's name for it
};
