#pragma once

#include "animvalues/AnimationValueInterfaceBase.h"
#include "animvalues/keyframes/KeyframeSampleBase.h"
#include "meta/MetaStream.h"

// The steps of the keyframed serializer that do not depend on the value type.
// A keyframed value is written by the member-wise default; it is read
// directly, field by field, when the stream's version entry for the curve
// type matches the running program, and by the default otherwise.
namespace KeyframedValueSerializer {

// True when the default does the whole job: always for writing, and for
// reading when the stream has no entry for `curveType` or a different one.
bool UsesDefaultPath(MetaStream& stream, MetaClassDescription* curveType);

// The value type's Serialize operation, or the member-wise default.
MetaOperation ValueSerialize(MetaClassDescription* valueType);

// The animated-value part: its two base size blocks, then mName and mFlags.
void ReadBase(MetaStream& stream, AnimationValueInterfaceBase& value);

// One value, inside its size block when its type is framed.
void ReadValue(MetaStream& stream, void* value, MetaClassDescription* valueType, MetaOperation serialize);

// Opens the key array's size block and reads the key count. A count the
// bytes left cannot hold (each key takes at least its head, and its value's
// size block) fails the stream with a console line and gives -1; 0 or less
// reads no keys.
int BeginKeys(MetaStream& stream, MetaClassDescription* curveType, MetaClassDescription* valueType);
// Closes the key array's size block.
void EndKeys(MetaStream& stream);

// The head of one key: time, the interpolate flag (either stored bool form)
// and the tangent mode, kept as stored.
void ReadKeyHead(MetaStream& stream, KeyframeSampleBase& key, MetaOperation boolSerialize);

// The console line of a key array cut short by the end of the stream.
void ReportShortRead(MetaClassDescription* curveType, int done, int count);

} // namespace KeyframedValueSerializer
