#pragma once

#include <cstdint>
#include <memory>

#include "acting/guides/StyleGuideRef.h"
#include "animation/chores/Chore.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/String.h"
#include "meta/Flags.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperationId.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

class DialogResource;
class MetaStream;
class Rule;

// What every classic dialog element shares: its identity across the
// resource, its kind, an optional visibility rule, an optional dependency on
// another branch's visibility, per-actor style-guide references, a
// description, flags, a task number and a background chore. Elements belong
// to their resource's id maps and are made with their owner.
class DialogBase {
public:
    enum ElemType : int { eLine = 0, eExchange = 1, eItem = 2, eBranch = 3, eDialog = 4, eText = 5 };
    // mFlags: the element has a visibility rule.
    enum : uint32_t { eHasRule = 0x1 };

    explicit DialogBase(DialogResource* owner = nullptr);
    // Everything, the rule and the references as copies of their own.
    DialogBase(const DialogBase& other);
    DialogBase& operator=(const DialogBase&) = delete;
    virtual ~DialogBase();

    virtual Handle<PropertySet> GetDefaultProps() = 0;
    virtual void RemoveChildren() {}
    virtual void CollectLanguageResourceIDs(DCArray<int>& /*ids*/, bool /*skipOwn*/, bool /*recurse*/) {}
    virtual void CountLanguageResourceRefs(Map<int, int>& /*counts*/, bool /*skipOwn*/, bool /*recurse*/) {}
    virtual String GetName(bool /*refresh*/) { return String(); }
    // The leaf kinds only let the reference go.
    virtual void RefreshStyleGuides(void* reference, int value, bool refresh);
    virtual void ApplyStyleOverrides(const Map<String, StyleGuideRef>& /*inherited*/) {}
    virtual bool IsVisible() { return false; }
    virtual bool HasUIDs() { return mUID != 0; }
    virtual bool MoveInParent(bool earlier);
    virtual bool MoveChild(int /*id*/, bool /*earlier*/) { return true; }
    // This element's key in its kind's map of the owner; 0 when it is not
    // there.
    virtual int GetID();
    virtual void SetParentLinks() {}
    virtual MetaClassDescription* GetMetaClassDescription() const = 0;
    virtual void* GetObjectAddress() { return this; }

    // Takes the other's kind, rule, background chore and dependent branch
    // (and its owner when this has none); identity, description, flags,
    // task and references stay.
    void CopyFrom(const DialogBase& other);
    // The rule, made on first use.
    Rule* GetRule();
    bool HasRule() const { return mpRule != nullptr; }
    void ClearRule();
    Flags GetFlags() const { return mFlags; }
    DialogResource* GetOwner() const { return mpOwner; }
    void SetOwner(DialogResource* owner) { mpOwner = owner; }
    String GetResourceName() const;
    // The element that lists this one, or null.
    DialogBase* GetParent() const;
    // This element's chore, else (when askParent) its parent's own; never
    // further up.
    Handle<Chore> GetBackgroundChore(bool askParent);
    // Whether an item of the named branch is visible and not a fallback.
    // Content that depends on its own visibility answers false, with a line.
    bool IsDependentVisBranchVisible();
    // Own references by actor, the first for an actor winning, then the
    // inherited ones for the other actors.
    void UpdateActorStyleOverrides(const Map<String, StyleGuideRef>& inherited, Map<String, StyleGuideRef>& result);
    void NameRule();
    DCArray<StyleGuideRef>* GetStyleGuides() const { return mpStyleGuides.get(); }
    DCArray<StyleGuideRef>& AddStyleGuides();
    // Through the game language database: -1 when there is none (with a
    // line) or the text is empty, 0 without that line, else the id.
    int SetLanguageResourceText(int id, const String& text, const String& caller);
    void GetLanguageResourceText(int id, String& out, const String& caller);

    // The base part of every element record: the members, then the rule and
    // the references when the flags say.
    static MetaOpResult MetaOperation_Serialize(void* pObj, MetaClassDescription* pClassDescription,
                                                MetaMemberDescription* pContextDescription, void* pUserData);
    static const char* GetMetaTypeName() { return "DialogBase"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);

    int mDialogElemType = eLine;
    std::unique_ptr<Rule> mpRule;
    String mDependentVisBranch;
    std::unique_ptr<DCArray<StyleGuideRef>> mpStyleGuides;
    bool mbHasStyleGuides = false;
    uint32_t mUID = 0;
    uint32_t mParentUID = 0;
    String mDescriptiveName;
    Flags mFlags;
    uint32_t mTaskID = 0;
    Handle<Chore> mhBackgroundChore;

private:
    bool Serialize(MetaClassDescription* type, MetaMemberDescription* member, MetaStream* stream);

    DialogResource* mpOwner = nullptr;
    // Set while this element's dependent branch is being asked.
    bool mbAskingDependentBranch = false;
};
