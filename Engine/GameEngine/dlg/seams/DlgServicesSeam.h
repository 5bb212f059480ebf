#pragma once

#include "core/seams/Seam.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

// What the dialogs need of the game services (21): the game-logic property
// set that rules work on. The stand-in has none (an empty handle), as before
// the game logic starts.
class DlgServicesSeam : public Seam<DlgServicesSeam> {
public:
    virtual Handle<PropertySet> GameLogicGetLogicProps() { return Handle<PropertySet>(); }
};
