/*
 * Links objects into the shared list and walks it, keeping every active walk valid when objects
 * are destroyed.
 */
#include "shell/Periodic.h"

Periodic::Periodic()
{
    sList.Insert(sList.GetHead(), this);
}

Periodic::~Periodic()
{
    // Must run before Remove, while this object still has its successor.
    for (Walk* walk = spWalk; walk; walk = walk->mpOuter)
        if (walk->mpNext == this)
            walk->mpNext = GetNext(this);
    sList.Remove(this);
}

void Periodic::UpdateAll()
{
    Walk walk{sList.GetHead(), spWalk};
    spWalk = &walk;
    while (Periodic* object = walk.mpNext) {
        walk.mpNext = GetNext(object);
        object->Update();
    }
    spWalk = walk.mpOuter;
}
