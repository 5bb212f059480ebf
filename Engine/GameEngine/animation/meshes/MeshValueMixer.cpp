/*
 * Forwards a mesh's values to the typed mixer, adding them at unit weight and removing them by
 * address, and does nothing without a mixer.
 */
#include "animation/meshes/MeshValueMixer.h"

#include "meta/UnitWeights.h"

template <class T>
void MeshValueMixer<T>::AddValue(const MeshAnimatedValue& value, PlaybackController* controller)
{
    // The mesh carries the value's address only; the value is playback's own.
    auto* animated = static_cast<AnimationValueInterfaceBase*>(const_cast<void*>(value.mpValue));
    if (mpMixer && animated)
        mpMixer->AddValue(controller, animated, GetUnitWeights(), 0);
}

template <class T>
bool MeshValueMixer<T>::RemoveValue(const void* value)
{
    return mpMixer && mpMixer->RemoveValueOf(static_cast<const AnimationValueInterfaceBase*>(value));
}

// The header declares these instantiations extern, so a new T needs a line in both places.
template class MeshValueMixer<float>;
template class MeshValueMixer<String>;
template class MeshValueMixer<bool>;
template class MeshValueMixer<MeshPositionSample>;
template class MeshValueMixer<MeshNormalSample>;
