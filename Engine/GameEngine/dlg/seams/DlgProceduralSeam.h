#pragma once

#include "core/seams/Seam.h"
#include "core/text/Symbol.h"
#include "resource/Handle.h"

class Chore;

// What the dialogs need of procedural animation (17): idles set on the idle
// slots of an idle group, and the group's idles faded out when its dialog
// ends. The stand-in finds no group.
class DlgProceduralSeam : public Seam<DlgProceduralSeam> {
public:
    // What asking the idle manager for an idle came to.
    enum IdleResult : int { eNoIdleGroup, eNoIdleInstance, eIdleSet };
    // The idle manager's group of that name (made when absent), its idle
    // instance of the slot (made when absent), and SetIdle on it with the
    // transition style and time (-1: the idle system's default).
    virtual IdleResult IdleManagerSetIdle(Symbol /*group*/, int /*slot*/, const Handle<Chore>& /*idle*/, int /*style*/,
                                          float /*time*/)
    {
        return eNoIdleGroup;
    }
    // Every slot of the group of that name, when there is one, fades out by
    // its own "Out" transition.
    virtual void IdleManagerFadeOutGroup(Symbol /*group*/) {}
};
