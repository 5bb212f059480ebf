#pragma once

#include "animvalues/sampling/KeyframeSamplingRules.h"
#include "animvalues/sampling/NumberSampling.h"
#include "core/math/Color.h"
#include "core/math/Polar.h"

// N floats that interpolate one by one, as colours and polar coordinates do.
template <int N>
struct FloatFields {
    float v[N] = {};

    FloatFields operator+(const FloatFields& o) const
    {
        FloatFields r;
        for (int i = 0; i < N; ++i)
            r.v[i] = v[i] + o.v[i];
        return r;
    }
    FloatFields operator-(const FloatFields& o) const
    {
        FloatFields r;
        for (int i = 0; i < N; ++i)
            r.v[i] = v[i] - o.v[i];
        return r;
    }
    FloatFields operator*(float s) const
    {
        FloatFields r;
        for (int i = 0; i < N; ++i)
            r.v[i] = v[i] * s;
        return r;
    }
};

// A value type sampled field by field through the number rules: the two-key
// rule a + (b - a) s and the number spline on every field, angles as plain
// numbers (no wrapping). Its empty value is all zeros and an additive sample
// is stored unscaled. Fields<T> converts to and from FloatFields.
template <class T, class Fields>
struct FieldKeyframeSampling : KeyframeSamplingRules<T, FieldKeyframeSampling<T, Fields>> {
    using Numbers = NumberKeyframeSampling<typename Fields::Type>;

    static void Empty(T& out) { out = T(); }
    static void TwoKey(T& out, const T& a, const T& b, float s)
    {
        typename Fields::Type r;
        Numbers::TwoKey(r, Fields::From(a), Fields::From(b), s);
        out = Fields::To(r);
    }
    static void FourPoint(T& out, const T& p0, const T& p1, const T& p2, const T& p3, float s)
    {
        typename Fields::Type r;
        Numbers::FourPoint(r, Fields::From(p0), Fields::From(p1), Fields::From(p2), Fields::From(p3), s);
        out = Fields::To(r);
    }
};

struct ColorFields {
    using Type = FloatFields<4>;
    static Type From(const Color& c) { return Type{{c.r, c.g, c.b, c.a}}; }
    static Color To(const Type& f) { return Color(f.v[0], f.v[1], f.v[2], f.v[3]); }
};

struct PolarFields {
    using Type = FloatFields<3>;
    static Type From(const Polar& p) { return Type{{p.mR, p.mTheta, p.mPhi}}; }
    static Polar To(const Type& f) { return Polar(f.v[0], f.v[1], f.v[2]); }
};

// Alpha interpolates like the other channels.
template <>
struct KeyframeSampling<Color> : FieldKeyframeSampling<Color, ColorFields> {
};

template <>
struct KeyframeSampling<Polar> : FieldKeyframeSampling<Polar, PolarFields> {
};
