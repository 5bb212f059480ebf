#pragma once

#include <string>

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
#include "dlg/resource/Dlg.h"
#include "dlg/resource/DlgFolder.h"

namespace dlg_test {

inline DlgObjID Id(const std::string& text)
{
    return DlgObjID(String(text.c_str()));
}

// Builds a dialog's graph through the engine's own classes: folders whose
// entries head chains, nodes appended to chains, choices heading chains.
class DlgGraphBuilder {
public:
    explicit DlgGraphBuilder(Dlg& dlg) : mDlg(dlg) {}

    DlgFolder& Folder(const std::string& id, const std::string& name)
    {
        auto* folder = new DlgFolder;
        folder->mDlgObjID = Id(id);
        folder->mName = Symbol(String(name.c_str()));
        mDlg.AddFolder(folder);
        return *folder;
    }

    // A child of class Child in the set, heading the chain that starts at
    // the node `first` names.
    template <class Child>
    Child& Head(DlgChildSet& set, const std::string& id, const std::string& first)
    {
        auto* child = static_cast<Child*>(::GetMetaClassDescription<Child>()->New());
        child->mDlgObjID = Id(id);
        child->mLink = DlgNodeLink(Id(first), DlgNodeLink::eUnspecified);
        set.AddChild(child);
        return *child;
    }

    // A node of the kind with that id; previous names the node before it
    // (or, when first is set, the child whose chain it starts).
    template <class Kind>
    Kind& Node(const std::string& id, const std::string& previous, bool first = false)
    {
        auto* node = static_cast<Kind*>(Kind::ClassInfo().mpFactory->CreateNode().get());
        node->mDlgObjID = Id(id);
        node->mName = Symbol(String(id.c_str()));
        node->mPrev = DlgNodeLink(Id(previous), DlgNodeLink::eUnspecified);
        if (first)
            node->mFlags.Set(DlgNode::eFirstOfChildChain);
        else if (DlgNode* before = mDlg.FindByID(Id(previous)))
            before->mNext = DlgNodeLink(node->GetID(), DlgNodeLink::eUnspecified);
        mDlg.AddNode(node);
        return *node;
    }

    // One folder "F" whose entry "FC" heads the chain S -> CH -> T -> the
    // remaining kinds; choice "C1" of CH heads T1 -> CH2, whose choice "C2"
    // heads the Exit node X. Every kind appears once at least.
    void EveryKind()
    {
        DlgFolder& folder = Folder("F", "folder");
        Head<DlgFolderChild>(folder, "FC", "S");
        Node<DlgNodeStart>("S", "FC", true);
        auto& choices = Node<DlgNodeChoices>("CH", "S");
        Node<DlgNodeText>("T", "CH");
        Head<DlgChoice>(choices.mChoices, "C1", "T1");
        Node<DlgNodeText>("T1", "C1", true);
        auto& nested = Node<DlgNodeChoices>("CH2", "T1");
        Head<DlgChoice>(nested.mChoices, "C2", "X");
        Node<DlgNodeExit>("X", "C2", true);
        Node<DlgNodeConditional>("K2", "T");
        Node<DlgNodeChore>("K3", "K2");
        Node<DlgNodeExchange>("K4", "K3");
        Node<DlgNodeIdle>("K6", "K4");
        Node<DlgNodeJump>("K7", "K6");
        Node<DlgNodeLogic>("K8", "K7");
        Node<DlgNodeScript>("K9", "K8");
        Node<DlgNodeSequence>("K10", "K9");
        Node<DlgNodeWait>("K13", "K10");
        Node<DlgNodeNotes>("K14", "K13");
        Node<DlgNodeCancelChoices>("K15", "K14");
        Node<DlgNodeParallel>("K16", "K15");
        Node<DlgNodeMarker>("K17", "K16");
        mDlg.RebuildParentTable();
    }

private:
    Dlg& mDlg;
};

} // namespace dlg_test
