#pragma once

#include "animation/resource/Animation.h"

// What a copy of a procedural animation, which makes its own values, keeps of
// the other's animation part: flags, version, name, length, additive mask and
// tool props.
inline void CopyAnimationHeader(Animation& to, const Animation& from)
{
    to.mFlags = from.mFlags;
    to.mVersion = from.mVersion;
    to.mName = from.mName;
    to.mLength = from.mLength;
    to.mAdditiveMask = from.mAdditiveMask;
    to.mToolProps = from.mToolProps;
}
