#pragma once

#include <cstdint>

#include "meta/MetaClassDescription.h"

class Scene;

// The keys of a scene agent's property set that drive its scene, in the
// order their callbacks are registered. Each entry gives the value type its
// callback takes (values of any other type are never passed on; a type of a
// later library comes through its seam and is null while that library is
// not installed) and applies a value to the scene. Keys that compare before storing do nothing at all for
// the current value; the look keys mark the scene's render objects with their
// change bits.
struct SceneKey {
    const char* mpName;
    // The value type's description (Color, Handle<WalkBoxes>, ...).
    MetaClassDescription* (*mpGetType)();
    void (*mpApply)(Scene& scene, const void* value);

    bool Accepts(const MetaClassDescription* type) const;
};

struct SceneKeys {
    static const SceneKey* GetTable();
    static int GetCount();
};
