#pragma once

#include "dlg/runtime/DlgConditionSetInstance.h"
#include "dlg/runtime/DlgInstances.h"
#include "propertyset/PropertySet.h"

class DlgChoice;
class DlgConditionSet;
class DlgNodeChoices;
class DlgNodeInstanceChoices;

// One offered choice of a choices node, waiting in its dialog instance's
// register: its conditions (met once the player picks it through its input
// condition, or its other conditions hold), its presentation properties and
// the node instance that offered it.
class DlgChoiceInstance : public DlgConditionSetInstance, public DlgChildInstance {
public:
    DlgChoiceInstance(const DlgContext& context, const Handle<Dlg>& dlg, const WeakPointer<DlgNode>& node,
                      const DlgObjID& childId, DlgConditionSet* conditions);
    ~DlgChoiceInstance() override;

    // The choices node, looked up by id in the owner's dialog; null once
    // there is no owner or the node is gone.
    DlgNodeChoices* GetChoicesNode() const;
    // Its choice in the node's choices; null once gone.
    DlgChoice* GetChoiceObject() const;
    // Empties the presentation properties, then copies the set's keys.
    void SetPresentationProps(PropertySet* props);
    PropertySet& GetPresentationProps() { return mPresentationProps; }
    // The text of the first line of the first exchange the choice leads to;
    // empty when there is none.
    String GetFirstLineText();

    void SetOwner(const Ptr<DlgNodeInstanceChoices>& owner);
    const Ptr<DlgNodeInstanceChoices>& GetOwner() const { return mpOwner; }
    // The id of its input condition, or -1.
    int GetInputID() const;

    static const char* GetMetaTypeName() { return "DlgChoiceInstance"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description) { return description; }

    DlgObjID mNodeID;
    DlgObjID mChoiceID;

private:
    PropertySet mPresentationProps;
    Ptr<DlgNodeInstanceChoices> mpOwner;
};
