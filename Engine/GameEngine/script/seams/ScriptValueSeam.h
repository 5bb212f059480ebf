#pragma once

#include "shell/seams/Seam.h"

class HandleObjectInfo;
class MetaClassDescription;

// Value types of libraries above the runtime that scripts see in their own
// way: `AnimOrChore` (animation) and `LanguageResProxy` (localization). Their
// libraries install the real one; the stand-in knows neither type, so such
// values are pushed and stored like any other engine object.
class ScriptValueSeam : public Seam<ScriptValueSeam> {
public:
    // The description of `AnimOrChore`; null while no such type exists.
    virtual MetaClassDescription* GetAnimOrChoreDescription() { return nullptr; }
    // The cache record a script sees for the value: the chore's when its
    // handle is set and its object loaded or loadable now, else the
    // animation's under the same rule, else null. Loads on demand.
    virtual HandleObjectInfo* AnimOrChoreGetRecord(void* /*value*/) { return nullptr; }
    // `AnimOrChore::SetAnimation` or `SetChore` by the record's resource
    // type; false, with the value unchanged, for any other record.
    virtual bool AnimOrChoreSetFromRecord(void* /*value*/, HandleObjectInfo* /*record*/) { return false; }
    // The description of `LanguageResProxy`; null while no such type exists.
    virtual MetaClassDescription* GetLanguageResProxyDescription() { return nullptr; }
};
