#pragma once

#include <memory>
#include <vector>

#include "dlg/runtime/DlgExecutor.h"
#include "dlg/runtime/DlgInstances.h"

// Runs the chains of all its visible elements at once, each in an executor
// of its own, and keeps control until the last of them has ended.
class DlgNodeInstanceParallel : public DlgNodeInstance {
public:
    class ElemInstance : public DlgChildInstance {
    public:
        using DlgChildInstance::DlgChildInstance;
        const DlgObjID& GetElemID() const { return GetChildID(); }
    };

    // An element's record; the parallel keeps no saved state.
    struct ElemInstanceData {
        DlgObjID mElemID;

        static const char* GetMetaTypeName() { return "DlgNodeInstanceParallel::ElemInstanceData"; }
        static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
    };

    using DlgNodeInstance::DlgNodeInstance;
    ~DlgNodeInstanceParallel() override;

    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    // Also keeps the elements that exist and are visible now.
    void Init() override;
    int Update() override;
    Ptr<DlgChildInstance> CreateChildInstance(const DlgObjID& id) override;
    // Stops every element's run, then finishes.
    void Stop() override;
    // Pausing reaches every element's run, not the first one's alone.
    void Pause() override;
    void Resume() override;
    DlgInstance* GetActiveSubInstance() override;
    bool EvaluateDownstreamVisibility() override;

    int GetElementCount() const { return int(mElements.size()); }
    // Element runs still going.
    int GetRunningCount() const;

private:
    std::vector<Ptr<ElemInstance>> mElements;
    // One per element, same index; they act on no transition themselves.
    std::vector<std::unique_ptr<DlgExecutor>> mExecutors;
};
