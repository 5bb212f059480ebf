#pragma once

#include "dlg/runtime/DlgInstances.h"

// The kinds that only mark a place in a chain (Start, Text, Notes, Marker,
// told apart by their type id): counted when they run, done in the step
// that begins them.
class DlgNodeInstancePlain : public DlgNodeInstance {
public:
    DlgNodeInstancePlain(const DlgContext& context, const Handle<Dlg>& dlg, const WeakPointer<DlgNode>& node, int type)
        : DlgNodeInstance(context, dlg, node), mType(type)
    {
    }
    // The visitor operation of its kind.
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int Update() override;
    int GetKindType() const { return mType; }

private:
    int mType;
};

// Ends the dialog instance: in a live run it asks for the stop (priority
// 1000) and keeps control until the instance acts on it. An evaluation
// stays on it; a counting evaluation passes through.
class DlgNodeInstanceExit : public DlgNodeInstance {
public:
    using DlgNodeInstance::DlgNodeInstance;
    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int Update() override;
};
