/*
 * Links an offered choice back to the dialog graph. It keeps ids rather than pointers to the node
 * and choice and resolves them through the owner on each call, so edits to the graph show up as
 * null results. SetOwner and both ids must be filled in before the lookups find anything.
 */
#include "dlg/choices/DlgChoiceInstance.h"

#include "dlg/choices/DlgNodeInstanceChoices.h"
#include "dlg/kinds/DlgNodeChoices.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/lines/DlgLine.h"
#include "dlg/runtime/DlgEvaluation.h"
#include "dlg/seams/DlgLocalizationSeam.h"

DlgChoiceInstance::DlgChoiceInstance(const DlgContext& context, const Handle<Dlg>& dlg,
                                     const WeakPointer<DlgNode>& node, const DlgObjID& childId,
                                     DlgConditionSet* conditions)
    : DlgConditionSetInstance(conditions), DlgChildInstance(context, dlg, node, childId)
{
    // The childId argument goes to the base only; these two stay null until set from outside.
    mNodeID = DlgObjID::GetNullID();
    mChoiceID = DlgObjID::GetNullID();
}

DlgChoiceInstance::~DlgChoiceInstance()
{
    mpOwner.reset();
}

void DlgChoiceInstance::SetOwner(const Ptr<DlgNodeInstanceChoices>& owner)
{
    mpOwner = owner;
}

DlgNodeChoices* DlgChoiceInstance::GetChoicesNode() const
{
    Dlg* dlg = mpOwner ? mpOwner->GetDlgHandle().GetObject() : nullptr;
    // The cast also gives null when the id names a node of another kind.
    return dlg && !mNodeID.IsNull() ? dynamic_cast<DlgNodeChoices*>(dlg->FindByID(mNodeID)) : nullptr;
}

DlgChoice* DlgChoiceInstance::GetChoiceObject() const
{
    DlgNodeChoices* node = GetChoicesNode();
    return node ? dynamic_cast<DlgChoice*>(node->mChoices.FindChild(mChoiceID, nullptr).get()) : nullptr;
}

void DlgChoiceInstance::SetPresentationProps(PropertySet* props)
{
    mPresentationProps.Clear();
    if (props)
        mPresentationProps.ImportKeysFrom(*props, false, false, Handle<PropertySet>());
}

int DlgChoiceInstance::GetInputID() const
{
    // Stays invalid unless GetInputInstance writes an id.
    int id = UID::InvalidID();
    GetInputInstance(id);
    return id;
}

String DlgChoiceInstance::GetFirstLineText()
{
    DlgChoice* choice = GetChoiceObject();
    DlgNodeChoices* node = GetChoicesNode();
    const Handle<Dlg> dlg = mpOwner ? mpOwner->GetDlgHandle() : Handle<Dlg>();
    if (!choice || !node || !dlg.GetObject())
        return String();
    // The search gets a context of its own in evaluation mode, with the owner's instance
    // properties. The owner is set here, as choice would be null without one.
    Ptr<DlgContext> context(
        new DlgContext(dlg, DlgContext::eEvaluation, &DlgContext::GetDefaultIds(), mpOwner->GetInstanceProps()));
    const DlgNodeRef found =
        DlgGetEvaluationExecutor().FindFirstExchange(context, Handle<Dlg>(), node->GetID(), choice->GetID(), false);
    auto* exchange = dynamic_cast<DlgNodeExchange*>(found.mpNode);
    if (!exchange)
        return String();
    for (int i = 0; i < exchange->mEntries.GetSize(); ++i) {
        if (exchange->mEntries[i].mType != DlgNodeExchange::Entry::eLine)
            continue;
        const Ptr<DlgLine> line = exchange->GetLine(exchange->mEntries[i].mID);
        // The first line entry decides: if its line is missing the text is empty, and later
        // entries are not tried.
        if (!line)
            return String();
        // Uses the dialog reported with the exchange, not the owner's.
        return DlgLocalizationSeam::Get().LanguageResProxyGetText(uint32_t(line->mLangResProxy.mID), found.mDlg);
    }
    return String();
}
