#pragma once

#include <cstdint>

#include "dlg/runtime/DlgInstances.h"
#include "resource/Ptr.h"

// What watches a run: the run time hands each visitor of a context every run
// object once, at its first step. Each visit takes a counted reference to
// the object and lets go of it before it returns. A node instance comes to
// the visit of its kind, which by default passes it on to VisitNodeInstance;
// the kinds' visits take the run time's base class until its kinds exist.
class DlgContextVisitor : public DlgCounted {
public:
    ~DlgContextVisitor() override = 0;

    virtual void VisitInstance(Ptr<DlgInstance> instance);
    virtual void VisitCancelChoices(Ptr<DlgNodeInstance> instance);
    virtual void VisitChoices(Ptr<DlgNodeInstance> instance);
    virtual void VisitConditional(Ptr<DlgNodeInstance> instance);
    virtual void VisitChore(Ptr<DlgNodeInstance> instance);
    virtual void VisitExchange(Ptr<DlgNodeInstance> instance);
    virtual void VisitExit(Ptr<DlgNodeInstance> instance);
    virtual void VisitIdle(Ptr<DlgNodeInstance> instance);
    virtual void VisitJump(Ptr<DlgNodeInstance> instance);
    virtual void VisitLogic(Ptr<DlgNodeInstance> instance);
    virtual void VisitNotes(Ptr<DlgNodeInstance> instance);
    virtual void VisitScript(Ptr<DlgNodeInstance> instance);
    virtual void VisitSequence(Ptr<DlgNodeInstance> instance);
    virtual void VisitParallel(Ptr<DlgNodeInstance> instance);
    virtual void VisitStart(Ptr<DlgNodeInstance> instance);
    virtual void VisitWait(Ptr<DlgNodeInstance> instance);
    virtual void VisitText(Ptr<DlgNodeInstance> instance);
    virtual void VisitMarker(Ptr<DlgNodeInstance> instance);
    virtual void VisitChildInstance(Ptr<DlgChildInstance> instance);
    virtual void VisitNodeInstance(Ptr<DlgNodeInstance> instance);

    // The visits counted by the visitor classes.
    int GetVisitCount() const { return mVisitCount; }

protected:
    int32_t mVisitCount = 0;
};

// Makes visitors of one class for contexts to add.
class DlgContextVisitorFactory {
public:
    virtual ~DlgContextVisitorFactory() = default;
    // A new visitor, counted by the answer.
    virtual Ptr<DlgContextVisitor> Create() const = 0;
};

// The factory of visitor class Visitor: one object for the life of the
// process.
template <class Visitor>
class DlgContextVisitorFactoryOf : public DlgContextVisitorFactory {
public:
    Ptr<DlgContextVisitor> Create() const override { return Ptr<DlgContextVisitor>(new Visitor()); }
    static DlgContextVisitorFactoryOf& Get()
    {
        static DlgContextVisitorFactoryOf sFactory;
        return sFactory;
    }
};
