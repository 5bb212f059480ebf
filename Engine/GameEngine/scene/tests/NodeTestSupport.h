/*
 * Shared helpers for node tests: a listener that records its notifications, random rotations and
 * points, and comparisons within a tolerance. The caller supplies the random generator, so a fixed
 * seed repeats the same inputs.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "scene/nodes/Node.h"
#include "scene/nodes/NodeListener.h"

namespace node_test {

// Counts its notifications and can run an action inside one.
class CountingListener : public NodeListener {
public:
    void OnNodeInvalidated() override
    {
        ++mCalls;
        if (mpLog)
            mpLog->push_back(this);
        if (mbRemoveSelf)
            Detach();
        // Runs last, after the count, the log and any detaching, so no member is touched once the
        // hook returns.
        if (mpOnCall)
            mpOnCall(this);
    }

    int mCalls = 0;
    bool mbRemoveSelf = false;
    std::vector<const NodeListener*>* mpLog = nullptr;
    void (*mpOnCall)(CountingListener*) = nullptr;
};

inline Quaternion RandomRotation(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // The offset keeps z between 1 and 3, so the axis cannot have zero length when it is
    // normalized.
    Vector3 axis(unit(random), unit(random), unit(random) + 2.0f);
    return Quaternion(axis.Normalized(), unit(random) * 3.14159265f);
}

inline Vector3 RandomPoint(std::mt19937& random, float range)
{
    std::uniform_real_distribution<float> d(-range, range);
    return Vector3(d(random), d(random), d(random));
}

inline void ExpectNear(const Vector3& a, const Vector3& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// q and -q are one rotation.
inline void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tolerance)
{
    // With a = (0, 0, 0, 1) and b = (0, 0, 0, -1) the dot product is -1, so b is flipped and
    // matches.
    const float sign = a.Dot(b) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, sign * b.x, tolerance);
    EXPECT_NEAR(a.y, sign * b.y, tolerance);
    EXPECT_NEAR(a.z, sign * b.z, tolerance);
    EXPECT_NEAR(a.w, sign * b.w, tolerance);
}

} // namespace node_test
