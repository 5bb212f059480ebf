#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/object/UID.h"
#include "core/object/WeakPointer.h"
#include "dlg/runtime/DlgPooled.h"
#include "resource/Ptr.h"

class DlgCondition;
class DlgContext;

// The run-time state of one condition of a set (rule, time or input); the
// condition set instance that made it owns it. It watches its condition
// through a weak pointer: once the condition is gone it reads as unmet.
class DlgConditionInstance : public DlgPooled {
public:
    enum Kind { eRule, eTime, eInput };

    explicit DlgConditionInstance(WeakPointer<DlgCondition> condition) : mCondition(std::move(condition)) {}
    DlgConditionInstance(const DlgConditionInstance&) = delete;
    DlgConditionInstance& operator=(const DlgConditionInstance&) = delete;
    virtual ~DlgConditionInstance() = default;

    // The context may be null (a time condition brought up to date).
    virtual bool Evaluate(const Ptr<DlgContext>& context) = 0;
    virtual void SetActive(bool active) { mbActive = active; }
    virtual void Pause() {}
    virtual void Resume() {}

    bool IsActive() const { return mbActive; }
    DlgCondition* GetCondition() const;

protected:
    bool mbActive = true;
    WeakPointer<DlgCondition> mCondition;
};

// The watched condition as its kind, while it lives: the kind is checked
// once, when the instance is made (an object's kind never changes), not on
// every evaluation of every waiting choice.
template <class T>
class DlgConditionOfKind {
public:
    explicit DlgConditionOfKind(const WeakPointer<DlgCondition>& condition);
    // Null once the condition is gone, or when it is not of the kind.
    T* Get(const WeakPointer<DlgCondition>& condition) const { return condition.get() ? mpTyped : nullptr; }

private:
    T* mpTyped;
};

class DlgConditionRule;
class DlgConditionTime;

// Met while its rule holds (through the game services).
class DlgConditionInstanceRule : public DlgConditionInstance {
public:
    explicit DlgConditionInstanceRule(WeakPointer<DlgCondition> condition);
    bool Evaluate(const Ptr<DlgContext>& context) override;

private:
    DlgConditionOfKind<DlgConditionRule> mRule;
};

// Met once its id's flag in the process-wide input register is set, which
// scripts do to pick a choice. Registered from construction to destruction.
class DlgConditionInstanceInput : public DlgConditionInstance, public UID::Owner {
public:
    explicit DlgConditionInstanceInput(WeakPointer<DlgCondition> condition);
    ~DlgConditionInstanceInput() override;
    bool Evaluate(const Ptr<DlgContext>& context) override;

    int GetInputID() const { return miUniqueID; }
    // Sets the flag of a registered id; an unknown id changes nothing.
    static void SetInputValue(int id, bool value);
    static void SetValue(int id, bool value) { SetInputValue(id, value); }
    // The flag of the id; false when it is not registered.
    static bool GetInputValue(int id);
    static bool IsRegistered(int id);
    static int GetRegisteredCount();
    // The ids handed to input conditions (from 1 upward).
    static UID::Generator& GetIds();
};

// Makes the instance of a condition of that kind, watching the condition.
std::unique_ptr<DlgConditionInstance> CreateDlgConditionInstance(DlgConditionInstance::Kind kind,
                                                                 WeakPointer<DlgCondition> condition);

// Room for the instance of any kind, so that a condition set instance keeps
// its instances side by side in its own storage, walked in order, rather
// than one block each reached through a pointer.
struct alignas(8) DlgConditionInstanceSlot {
    static constexpr size_t kBytes = 48;
    unsigned char mBytes[kBytes];
};

// The same instance made in the slot; the answer sits at the slot's start.
// The caller destroys it (its virtual destructor) before the slot goes.
DlgConditionInstance* ConstructDlgConditionInstance(DlgConditionInstance::Kind kind,
                                                    WeakPointer<DlgCondition> condition,
                                                    DlgConditionInstanceSlot& slot);
