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
// and, where the defaults below do not hold,
//   static void Extrapolate(T& out, const T& from, const T& through);
//                                                  the control point beyond `through`
//                                                  on the line from `from`
//   static void ScaleAdditive(T& value, float contribution);
//                                                  folds a contribution below 1
//                                                  into an additive sample
//   kAlwaysStepped: every key becomes Stepped in UpdateRecipTimes;
//   kUnknownStepped: an Unknown key becomes Stepped even when it interpolates.
// Sampling never allocates: rules work on the caller's values.
template <class T>
struct KeyframeSampling;

template <class T, class Rules>
struct KeyframeSamplingRules {
    static void Extrapolate(T& out, const T& from, const T& through) { Rules::TwoKey(out, from, through, 2.0f); }
    // Most types store an additive sample as computed.
    static void ScaleAdditive(T&, float) {}
    static constexpr bool kAlwaysStepped = false;
    static constexpr bool kUnknownStepped = false;
};
