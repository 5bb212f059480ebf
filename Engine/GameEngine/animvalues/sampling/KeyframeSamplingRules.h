#pragma once

// The per-type rules of key sampling. Each animated value type specializes
// KeyframeSampling<T>, usually deriving from KeyframeSamplingRules<T, Self>,
// and provides
//   static void Empty(T& out);                     value of a curve without keys
//   static void TwoKey(T& out, const T& a, const T& b, float s);
//                                                  between two Knot keys; s is
//                                                  not clamped (s = 2 extrapolates)
//   static void FourPoint(T& out, const T& p0, const T& p1, const T& p2,
//                         const T& p3, float s);   the spline and its finishing step
// or, for types that switch from one key's value to another instead of
// computing one (kSelects), the same two rules as choices:
//   static const T& Select(const T& a, const T& b, float s);
//   static const T& SelectFourPoint(const T& p0, const T& p1, const T& p2,
//                                   const T& p3, float s);
// and, where the defaults below do not hold,
//   static void Extrapolate(T& out, const T& from, const T& through);
//                                                  the control point beyond `through`
//                                                  on the line from `from` (a
//                                                  selecting type takes Select at 2)
//   static void ScaleAdditive(T& value, float contribution);
//                                                  folds a contribution below 1
//                                                  into an additive sample
//   static void Reuse(T& scratch, T& field);      may take over the output
//                                                  field's memory for the
//                                                  scratch value (the field is
//                                                  overwritten afterwards)
//   kFourPointReadsP0, kFourPointReadsP3: false where the four-point rule never
//   looks at that control point, so none is made for it;
//   kAlwaysStepped: every key becomes Stepped in UpdateRecipTimes;
//   kUnknownStepped: an Unknown key becomes Stepped even when it interpolates.
// Sampling never allocates for the types that do not hold memory: rules work
// on the caller's values, and selecting types copy only the one value chosen.
template <class T>
struct KeyframeSampling;

template <class T, class Rules>
struct KeyframeSamplingRules {
    static void Extrapolate(T& out, const T& from, const T& through) { Rules::TwoKey(out, from, through, 2.0f); }
    // Most types store an additive sample as computed.
    static void ScaleAdditive(T&, float) {}
    static void Reuse(T&, T&) {}
    static constexpr bool kSelects = false;
    static constexpr bool kFourPointReadsP0 = true;
    static constexpr bool kFourPointReadsP3 = true;
    static constexpr bool kAlwaysStepped = false;
    static constexpr bool kUnknownStepped = false;
};

// Types that switch at a point instead of blending.
template <class T, class Rules>
struct SelectingSamplingRules : KeyframeSamplingRules<T, Rules> {
    static constexpr bool kSelects = true;
    static void Empty(T& out) { out = T(); }
};
