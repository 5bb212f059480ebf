#pragma once

#include "render/effects/EffectVariantValidation.h"
#include "render/effects/Z6EffectBinary.h"

// What the fuzz target and the mutation tests do with a binary that read:
// validate every variant and ask for its effect, so that any index escaping
// its table shows up under the sanitizers.
inline void ExerciseEffectBinary(Z6EffectBinary& binary)
{
    for (Z6EffectBinaryData* variant = binary.GetVariants().GetHead(); variant;
         variant = LinkedList<Z6EffectBinaryData, 0>::Next(variant)) {
        if (auto* cg = dynamic_cast<Z6EffectBinaryDataCg*>(variant))
            ValidateEffectVariant(binary, *cg);
        binary.GetEffect(variant->mVariance);
    }
}
