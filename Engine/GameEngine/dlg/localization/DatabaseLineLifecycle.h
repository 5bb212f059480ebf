#pragma once

#include "meta/MetaLifecycle.h"

class HandleObjectInfo;

// Lines of both dialog systems are made and freed by their databases: the
// cache, whose records point into them, makes none and only lets go.
template <class Line>
struct DatabaseLineLifecycle {
    static void* New() { return nullptr; }
    static void Delete(void* object)
    {
        if (object)
            static_cast<Line*>(object)->SetHandleObjectInfo(nullptr);
    }

    static constexpr MetaLifecycleTable kTable = {&New,
                                                  &Delete,
                                                  MetaLifecycle<Line>::ConstructOrNull(),
                                                  MetaLifecycle<Line>::CopyConstructOrNull(),
                                                  &MetaLifecycle<Line>::Destroy,
                                                  nullptr};
};
