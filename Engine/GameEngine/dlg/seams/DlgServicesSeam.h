#pragma once

#include "core/seams/Seam.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

class Rule;

// What the dialogs need of the game services (21): the game-logic property
// set that rules work on, and testing and running rules. The stand-in has no
// set (an empty handle), as before the game logic starts; every rule holds
// and no action runs.
class DlgServicesSeam : public Seam<DlgServicesSeam> {
public:
    virtual Handle<PropertySet> GameLogicGetLogicProps() { return Handle<PropertySet>(); }
    virtual bool RuleTestConditions(Rule&) { return true; }
    virtual void RulePerformActions(Rule&) {}
    virtual void RulePerformElseActions(Rule&) {}
};
