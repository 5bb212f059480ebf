#pragma once

#include "core/text/DlgObjID.h"
#include "dlg/criteria/DlgNodeCriteria.h"
#include "dlg/resource/Dlg.h"
#include "resource/Handle.h"

class DlgNode;

// Which node kinds may stand in a chain of one type (1 unspecified, 2
// action, 3 data): the criteria for new nodes, checks of single nodes and of
// whole chains. The unspecified context finds the type of the chain asked
// about and forwards to that type's context.
class DlgNodeChainContext {
public:
    virtual ~DlgNodeChainContext() = default;
    virtual int GetType() const = 0;
    virtual bool ValidateChain(const Handle<Dlg>& dlg, const DlgObjID& id) = 0;
    virtual void GetNodeCriteria(DlgNodeCriteria& out, const Handle<Dlg>& dlg, const DlgObjID& id) = 0;
    virtual void GetInsertCriteria(const Handle<Dlg>& dlg, const DlgObjID& id, DlgNodeCriteria& out) = 0;
    virtual bool IsNodeAllowed(const Handle<Dlg>& dlg, const DlgObjID& id) = 0;
    virtual bool CanPlaceNode(const Handle<Dlg>& dlg, const DlgObjID& anchorId, const DlgObjID& nodeId) = 0;
    // The second forms of the placement questions answer as the first.
    void GetInsertCriteriaAfter(const Handle<Dlg>& dlg, const DlgObjID& id, DlgNodeCriteria& out)
    {
        GetInsertCriteria(dlg, id, out);
    }
    bool CanPlaceNodeAfter(const Handle<Dlg>& dlg, const DlgObjID& anchorId, const DlgObjID& nodeId)
    {
        return CanPlaceNode(dlg, anchorId, nodeId);
    }

    // The type of the chain holding the object; 1 when the dialog does not
    // load or no chain holds it.
    static int GetChainContextTypeID(const Handle<Dlg>& dlg, const DlgObjID& id);
    // The registered context of the type; null for none, and for this
    // context's own type, so a context never forwards to itself.
    static DlgNodeChainContext* GetContext(int type);
    DlgNodeChainContext* GetOtherContext(int type);
    // The first node of the chain holding the node with the id. A link to
    // no node, or a walk longer than the dialog's node count (a cycle),
    // prints the "bad chain" line once and answers false.
    static bool GetFirstInChain(const Handle<Dlg>& dlg, const DlgObjID& id, DlgNode** first);
    // Empties the registry and registers the three contexts.
    static void RegisterContexts();
    static void ClearContexts();
};

// The action (category bit 0x1) and data (0x4) contexts.
class DlgNodeChainContextCategory : public DlgNodeChainContext {
public:
    DlgNodeChainContextCategory(int type, uint32_t category, uint32_t criteriaFlags)
        : mType(type), mCategory(category), mCriteriaFlags(criteriaFlags)
    {
    }
    int GetType() const override { return mType; }
    bool ValidateChain(const Handle<Dlg>& dlg, const DlgObjID& id) override;
    void GetNodeCriteria(DlgNodeCriteria& out, const Handle<Dlg>& dlg, const DlgObjID& id) override;
    void GetInsertCriteria(const Handle<Dlg>& dlg, const DlgObjID& id, DlgNodeCriteria& out) override;
    bool IsNodeAllowed(const Handle<Dlg>& dlg, const DlgObjID& id) override;
    bool CanPlaceNode(const Handle<Dlg>& dlg, const DlgObjID& anchorId, const DlgObjID& nodeId) override;

private:
    // Bit 0x2 or 0x8 in a chain of this type, or this context's category.
    bool Fits(const DlgNode& node) const;

    int mType;
    uint32_t mCategory;
    uint32_t mCriteriaFlags;
};

class DlgNodeChainContextAction : public DlgNodeChainContextCategory {
public:
    DlgNodeChainContextAction() : DlgNodeChainContextCategory(2, 0x1, 0xB) {}
};

class DlgNodeChainContextData : public DlgNodeChainContextCategory {
public:
    DlgNodeChainContextData() : DlgNodeChainContextCategory(3, 0x4, 0xE) {}
};

class DlgNodeChainContextUnspecified : public DlgNodeChainContext {
public:
    int GetType() const override { return 1; }
    bool ValidateChain(const Handle<Dlg>& dlg, const DlgObjID& id) override;
    void GetNodeCriteria(DlgNodeCriteria& out, const Handle<Dlg>& dlg, const DlgObjID& id) override;
    void GetInsertCriteria(const Handle<Dlg>& dlg, const DlgObjID& id, DlgNodeCriteria& out) override;
    bool IsNodeAllowed(const Handle<Dlg>& dlg, const DlgObjID& id) override;
    bool CanPlaceNode(const Handle<Dlg>& dlg, const DlgObjID& anchorId, const DlgObjID& nodeId) override;

private:
    DlgNodeChainContext* Forward(const Handle<Dlg>& dlg, const DlgObjID& id);
};
