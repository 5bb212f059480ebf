#pragma once

#include <cstddef>

#include "core/text/String.h"

class SoundData;
class SoundDataImpl;

// Builds the implementation that opens `name` in `storage`: one kind per
// ending of the name (exact, lower case): "vox" voices, "aud" audio files,
// the plain implementation for every other name.
SoundDataImpl* ConstructSoundDataImpl(void* storage, size_t size, SoundData* owner, const String& name);
