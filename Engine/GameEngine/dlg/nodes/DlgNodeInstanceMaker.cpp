/*
 * Maps a node's type id to the class that runs that kind of node. Make is a single switch that
 * allocates a new instance and returns it in a counted pointer, and it keeps nothing between
 * calls. The instances are built from the same context, dialog handle and weak node pointer, so a
 * kind differs from the next just by its class. A new kind of node needs a case here, or it gets
 * no instance.
 */
#include "dlg/choices/DlgNodeInstanceCancelChoices.h"
#include "dlg/choices/DlgNodeInstanceChoices.h"
#include "dlg/choices/DlgNodeInstanceConditional.h"
#include "dlg/kinds/DlgNodeCancelChoices.h"
#include "dlg/kinds/DlgNodeChoices.h"
#include "dlg/kinds/DlgNodeChore.h"
#include "dlg/kinds/DlgNodeConditional.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/kinds/DlgNodeExit.h"
#include "dlg/kinds/DlgNodeIdle.h"
#include "dlg/kinds/DlgNodeJump.h"
#include "dlg/kinds/DlgNodeLogic.h"
#include "dlg/kinds/DlgNodeMarker.h"
#include "dlg/kinds/DlgNodeNotes.h"
#include "dlg/kinds/DlgNodeParallel.h"
#include "dlg/kinds/DlgNodeScript.h"
#include "dlg/kinds/DlgNodeSequence.h"
#include "dlg/kinds/DlgNodeStart.h"
#include "dlg/kinds/DlgNodeText.h"
#include "dlg/kinds/DlgNodeWait.h"
#include "dlg/nodes/DlgNodeInstanceChorePlayer.h"
#include "dlg/nodes/DlgNodeInstanceExchange.h"
#include "dlg/nodes/DlgNodeInstanceIdle.h"
#include "dlg/nodes/DlgNodeInstanceJump.h"
#include "dlg/nodes/DlgNodeInstanceLogic.h"
#include "dlg/nodes/DlgNodeInstanceParallel.h"
#include "dlg/nodes/DlgNodeInstancePlain.h"
#include "dlg/nodes/DlgNodeInstanceScript.h"
#include "dlg/nodes/DlgNodeInstanceSequence.h"
#include "dlg/nodes/DlgNodeInstanceWait.h"

Ptr<DlgNodeInstance> DlgNodeInstanceFactory::Make(int nodeType, const Ptr<DlgContext>& context, const Handle<Dlg>& dlg,
                                                  const WeakPointer<DlgNode>& node)
{
    // The context is dereferenced without a test, so the caller must pass one that is not null,
    // even for a type that ends in the default case.
    const DlgContext& from = *context;
    switch (nodeType) {
    case DlgNodeStart::kType:
    case DlgNodeText::kType:
    case DlgNodeNotes::kType:
    // These four kinds share one class, which is why the type id is passed along: the instance
    // needs it later to pick its visitor operation.
    case DlgNodeMarker::kType: return Ptr<DlgNodeInstance>(new DlgNodeInstancePlain(from, dlg, node, nodeType));
    case DlgNodeChore::kType: return Ptr<DlgNodeInstance>(new DlgNodeInstanceChore(from, dlg, node));
    case DlgNodeExchange::kType: return Ptr<DlgNodeInstance>(new DlgNodeInstanceExchange(from, dlg, node));
    case DlgNodeSequence::kType: return Ptr<DlgNodeInstance>(new DlgNodeInstanceSequence(from, dlg, node));
    case DlgNodeParallel::kType: return Ptr<DlgNodeInstance>(new DlgNodeInstanceParallel(from, dlg, node));
    case DlgNodeExit::kType: return Ptr<DlgNodeInstance>(new DlgNodeInstanceExit(from, dlg, node));
    case DlgNodeLogic::kType: return Ptr<DlgNodeInstance>(new DlgNodeInstanceLogic(from, dlg, node));
    case DlgNodeIdle::kType: return Ptr<DlgNodeInstance>(new DlgNodeInstanceIdle(from, dlg, node));
    case DlgNodeScript::kType: return Ptr<DlgNodeInstance>(new DlgNodeInstanceScript(from, dlg, node));
    case DlgNodeWait::kType: return Ptr<DlgNodeInstance>(new DlgNodeInstanceWait(from, dlg, node));
    case DlgNodeJump::kType: return Ptr<DlgNodeInstance>(new DlgNodeInstanceJump(from, dlg, node));
    case DlgNodeChoices::kType: return Ptr<DlgNodeInstance>(new DlgNodeInstanceChoices(from, dlg, node));
    case DlgNodeCancelChoices::kType: return Ptr<DlgNodeInstance>(new DlgNodeInstanceCancelChoices(from, dlg, node));
    case DlgNodeConditional::kType: return Ptr<DlgNodeInstance>(new DlgNodeInstanceConditional(from, dlg, node));
    // An unknown type yields an empty pointer and no message, so whoever asks for an instance has
    // to test the result before using it.
    default: return Ptr<DlgNodeInstance>();
    }
}
