#pragma once

#include "animvalues/sampling/KeyframeSamplingRules.h"
#include "resource/Handle.h"

// Which resource is in use switches at once: between two knots the right
// key's handle from the interval's start, and where the spline would run the
// handle P3 stands for (the left key's when the right is flat, the key after
// the right when it is smooth, else the right key's). Only the chosen handle
// is copied (its record counted), nothing allocated. An additive handle is
// stored as sampled.
template <class R>
struct KeyframeSampling<Handle<R>> : SelectingSamplingRules<Handle<R>, KeyframeSampling<Handle<R>>> {
    static constexpr bool kFourPointReadsP0 = false;

    static const Handle<R>& Select(const Handle<R>&, const Handle<R>& b, float) { return b; }
    static const Handle<R>& SelectFourPoint(const Handle<R>&, const Handle<R>&, const Handle<R>&, const Handle<R>& p3,
                                            float)
    {
        return p3;
    }
};
