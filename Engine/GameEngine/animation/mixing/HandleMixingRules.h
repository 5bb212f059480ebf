#pragma once

#include "animation/mixing/ValueMixingRules.h"
#include "resource/Handle.h"
#include "resource/HandleBase.h"

// Handles are picked, never blended: a level gives the handle of its last
// counting record, and the level of highest priority that has one gives the
// result, however small its weight. Handles are never added: the additive
// value stays empty.
template <class H, class Type>
struct HandleMixing : DiscreteMixing<H, Type> {
    using Record = ComputedValue<H>;
    using Maxima = typename DiscreteMixing<H, Type>::Maxima;

    static void BlankValues(H& value, H& additive)
    {
        value = H();
        additive = H();
    }
    static bool Layer(const Record* groups, int count, const Maxima&, H& value)
    {
        if (count == 0)
            return false;
        value = groups[0].mValue;
        return true;
    }
};

template <class R>
struct ValueMixingRules<Handle<R>> : HandleMixing<Handle<R>, ValueMixingRules<Handle<R>>> {
};

// The handles of a resource type this library cannot name, mixed as their
// common base (ForeignHandleMixer.h).
template <>
struct ValueMixingRules<HandleBase> : HandleMixing<HandleBase, ValueMixingRules<HandleBase>> {
};
