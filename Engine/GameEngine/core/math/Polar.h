#pragma once

#include "core/math/Vector3.h"
#include "core/text/String.h"

// Radius, yaw about +Y (mTheta) and pitch (mPhi).
struct Polar {
    float mR = 0.0f;
    float mTheta = 0.0f;
    float mPhi = 0.0f;

    constexpr Polar() = default;
    constexpr Polar(float r, float theta, float phi) : mR(r), mTheta(theta), mPhi(phi) {}

    // mTheta = atan2(x, z), mPhi = -asin(y) of the direction.
    Polar& SetFromVector(const Vector3& v);
    // mR·(sin θ·cos φ, sin φ, cos θ·cos φ): yaw about Up after pitch about Right.
    // Not the inverse of SetFromVector, which it mirrors in y.
    Vector3& ToVector3(Vector3& out) const;

    // "%f,%f,..." in the "C" locale; reading repeats the last number for missing ones.
    void ToString(String& out) const;
    void FromString(const String& text);

    // Each component within 1e-6.
    static bool Equivalent(const Polar& a, const Polar& b);

    static constexpr int kSerializedSize = 12;
    void WriteBytes(unsigned char* out) const;
    void ReadBytes(const unsigned char* in);
};
