#pragma once

#include "animation/mixing/ValueMixingRules.h"
#include "resource/Handle.h"

// Handles are picked, never blended: a level gives the handle of its last
// counting record, and the level of highest priority that has one gives the
// result, however small its weight. Handles are never added: the additive
// value stays empty.
template <class R>
struct ValueMixingRules<Handle<R>> : DiscreteMixing<Handle<R>, ValueMixingRules<Handle<R>>> {
    using Record = ComputedValue<Handle<R>>;
    using Maxima = typename DiscreteMixing<Handle<R>, ValueMixingRules<Handle<R>>>::Maxima;

    static void BlankValues(Handle<R>& value, Handle<R>& additive)
    {
        value = Handle<R>();
        additive = Handle<R>();
    }
    static bool Layer(const Record* groups, int count, const Maxima&, Handle<R>& value)
    {
        if (count == 0)
            return false;
        value = groups[0].mValue;
        return true;
    }
};
