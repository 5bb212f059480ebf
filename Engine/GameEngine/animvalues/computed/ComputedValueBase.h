#pragma once

// A value of some value type with its contribution, made by operation 48
// (create a computed value) of the type's description, so that code that
// mixes values without knowing their type can compute into one, ask whether
// it contributes and blend it into an accumulator. Computed values come from
// block pools; deleting one returns it there. Main thread; nothing is locked.
class ComputedValueBase {
public:
    virtual ~ComputedValueBase() = default;
    // The ComputedValue<T> record, whose first field is the value: the address
    // a ComputeValue writes to.
    virtual void* GetValuePointer() = 0;
    // The same record, for reading the result.
    virtual const void* GetValuePointer() const = 0;
    // 1.0 when the contribution is not 0 (a NaN counts as not 0), else 0.0;
    // transforms answer the larger of their two contributions.
    virtual float HasContribution() const = 0;
    // Moves the accumulator (a T) toward the value by the contribution times
    // factor, by the type's rule. The factor is not clamped.
    virtual void BlendInto(void* accumulator, float factor) const = 0;
    // Lays the value over `current` (a T) by its own contribution: nothing
    // at 0 or less (or NaN), the value itself from 1 on, a blend between. A
    // transform weighs its translation and rotation apart.
    virtual void ApplyTo(void* current) const = 0;

protected:
    ComputedValueBase() = default;
    ComputedValueBase(const ComputedValueBase&) = default;
    ComputedValueBase& operator=(const ComputedValueBase&) = default;
};
