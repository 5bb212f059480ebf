#pragma once

// The start-up pass's two closing steps, over the resource and value types
// of every library (the animated values' own drivers reach only the types
// of the libraries below them).

// Each resource type, then its handle with the handle's mixer and computed
// values; the handle of AnimOrChore alone, after Animation's.
void RegisterPassHandleTypes();

// KeyframedValue<T>, CompressedKeys<T> and SingleValue<T> of the 21 animated
// value types.
void RegisterPassAnimatedValues();
