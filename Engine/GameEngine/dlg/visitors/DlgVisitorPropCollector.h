#pragma once

#include <cstdint>

#include "dlg/props/DlgObjectProps.h"
#include "dlg/runtime/DlgContextVisitor.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

// Gathers the property sets of one kind (mPropsKind: user, production or
// language) of the visited nodes and children into mCollected. When the key
// filter has keys of its own, only those keys are taken.
class DlgVisitorPropCollector : public DlgContextVisitor {
public:
    DlgVisitorPropCollector();
    ~DlgVisitorPropCollector() override = default;
    void VisitInstance(Ptr<DlgInstance> instance) override;
    void VisitNodeInstance(Ptr<DlgNodeInstance> instance) override;
    void VisitChildInstance(Ptr<DlgChildInstance> instance) override;

    PropertySet mCollected;
    PropertySet mKeyFilter;
    Handle<PropertySet> mhKeyFilter;
    // User properties unless the creator says otherwise.
    int32_t mPropsKind = DlgObjectProps::eUserProps;

private:
    void Collect(const DlgObjectProps& props);
};

using DlgVisitorPropCollectorFactory = DlgContextVisitorFactoryOf<DlgVisitorPropCollector>;
