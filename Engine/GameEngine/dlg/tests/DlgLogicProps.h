#pragma once

#include "dlg/seams/DlgServicesSeam.h"
#include "propertyset/PropertySet.h"

namespace dlg_test {

// A game-logic set of the test's own, handed out by the services seam while
// the object lives.
class GameLogicSet : public DlgServicesSeam {
public:
    GameLogicSet() : mhProps(mProps.GetHandle()), mInstalled(this) {}
    Handle<PropertySet> GameLogicGetLogicProps() override { return mhProps; }

    PropertySet mProps;
    Handle<PropertySet> mhProps;
    ScopedSeam<DlgServicesSeam> mInstalled;
};

} // namespace dlg_test
