#pragma once

#include "meta/MetaOperationId.h"

// The start-up pass's installers that no lower library provides. Each
// installs its record once per type (describing the type first where it is
// not yet); a second call changes nothing.

// Operation 14 on float, bool and int: marks the three scalars that animated
// values may hold; it has no data and answers success.
void RegisterAnimatableScalars();

// userData of Interpolate (12): the object moves the share mT (0 to 1) of
// the way from itself to *mpTarget, a value of the same type.
struct InterpolateRequest {
    float mT = 0.0f;
    const void* mpTarget = nullptr;
};

// Operation 12 on float, bool, int, unsigned long, String, Vector3,
// Quaternion and Transform. Numbers move linearly (int and unsigned long
// truncated toward zero, the unsigned difference read as unsigned); bool and
// String take the target from halfway on; rotations move along the shorter
// arc.
void RegisterInterpolation();

// Operation 6 on int, unsigned long and String (userData a ConvertFromInfo).
// A number takes a number of another scalar type by value, and a String's
// text as its own FromString reads it; a String takes another String's text,
// or another value's text from that value's ToString. Any other source
// answers 2 (not implemented).
void RegisterScalarConvertFrom();

// Operation 48 on the pass's eleven value types: the animated values' own
// ten and AnimOrChore's.
void RegisterPassComputedValueOperations();
