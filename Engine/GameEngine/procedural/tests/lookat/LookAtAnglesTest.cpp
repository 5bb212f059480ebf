// The look-at's angles and rotation against a computation of their own: the
// constraint choice (clamping, ties, swapped ends, forced indices, offsets)
// and the degenerate directions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "procedural/lookat/Procedural_LookAt.h"

namespace {

using Constraint = Procedural_LookAt::Constraint;

constexpr float kPi = 3.14159265358979f;

// A direction `yaw` degrees toward +x from +z and `pitch` degrees up.
Vector3 Direction(float yaw, float pitch)
{
    // The result has length 1. Yaw 0 and pitch 0 give (0, 0, 1), and yaw 45 at pitch 0 gives about
    // (0.707, 0, 0.707), so a positive yaw lies toward +x.
    const float y = yaw * kPi / 180.0f;
    const float p = pitch * kPi / 180.0f;
    return Vector3(std::cos(p) * std::sin(y), std::sin(p), std::cos(p) * std::cos(y));
}

// Keeps the order of the list, which counts twice: ties go to the earlier constraint, and a forced
// index picks by position.
DCArray<Constraint> Array(const std::vector<Constraint>& list)
{
    DCArray<Constraint> out;
    for (const Constraint& c : list)
        out.Add(c);
    return out;
}

// The first two numbers bound the yaw, the next two the pitch, and the last two are offsets for
// yaw and pitch, in degrees.
const Constraint kDefault{30.0f, -30.0f, 35.0f, -20.0f, 0.0f, 0.0f};

// mForced is -1 when the constraints compete for the direction, and otherwise the index of the one
// to use.
struct AngleCase {
    const char* mName;
    Vector3 mDirection;
    std::vector<Constraint> mConstraints;
    int mForced;
    float mYaw;
    float mPitch;
};

TEST(LookAtAnglesTest, ConstraintsChooseAndLimitTheAngles)
{
    // The narrow and right ranges leave a gap from 10 to 20 degrees. A yaw of 15 is 5 from both,
    // so the earlier one wins and gives 10; a yaw of 18 is 8 from the first and 2 from the second,
    // so it becomes 20.
    const Constraint narrow{10.0f, -10.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const Constraint right{40.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const Constraint wide{50.0f, -50.0f, 35.0f, -20.0f, 0.0f, 0.0f};
    // Both ranges are the single angle 0, so 45 and 20 degrees are first limited to 0 and the
    // offsets then give 7 and 4. Adding the offsets before limiting would give 0 for both.
    const Constraint offsetOnly{0.0f, 0.0f, 0.0f, 0.0f, 7.0f, 4.0f};
    // The straight-up and zero directions check inputs with no defined yaw or pitch, where 0 is
    // expected before limiting. For the target behind, atan2(-0.5, -1) is -153.435 degrees, which
    // an arctangent of the bare ratio would put in the wrong half.
    const std::vector<AngleCase> cases = {
        {"inside the default", Direction(-12.0f, 10.0f), {kDefault}, -1, -12.0f, 10.0f},
        {"45 degrees right, level: clamped", Direction(45.0f, 0.0f), {kDefault}, -1, 30.0f, 0.0f},
        {"45 degrees left", Direction(-45.0f, 0.0f), {kDefault}, -1, -30.0f, 0.0f},
        {"high and low", Direction(0.0f, 50.0f), {kDefault}, -1, 0.0f, 35.0f},
        {"below", Direction(0.0f, -30.0f), {kDefault}, -1, 0.0f, -20.0f},
        {"a tie keeps the earlier", Direction(15.0f, 0.0f), {narrow, right}, -1, 10.0f, 0.0f},
        {"the nearer range wins", Direction(18.0f, 0.0f), {narrow, right}, -1, 20.0f, 0.0f},
        {"a range holding the angle ends the search", Direction(5.0f, 0.0f), {narrow, wide}, -1, 5.0f, 0.0f},
        {"the chosen constraint's offsets", Direction(0.0f, 0.0f), {{30, -30, 35, -20, 5, -3}}, -1, 5.0f, -3.0f},
        {"forced to one", Direction(45.0f, 0.0f), {kDefault, wide}, 1, 45.0f, 0.0f},
        {"forced to the other", Direction(45.0f, 0.0f), {wide, kDefault}, 1, 30.0f, 0.0f},
        {"a forced index beyond the array", Direction(45.0f, 20.0f), {kDefault}, 3, 0.0f, 0.0f},
        {"a forced constraint counts though it limits nothing",
         Direction(45.0f, 20.0f),
         {kDefault, offsetOnly},
         1,
         7.0f,
         4.0f},
        {"no constraints", Direction(45.0f, 20.0f), {}, -1, 0.0f, 0.0f},
        {"straight above: no yaw", Vector3(0.0f, 2.0f, 0.0f), {kDefault}, -1, 0.0f, 35.0f},
        {"straight above with a wide yaw range",
         Vector3(0.0f, 2.0f, 0.0f),
         {{180, -180, 90, -90, 0, 0}},
         -1,
         0.0f,
         90.0f},
        {"at the node itself: no pitch", Vector3(0.0f, 0.0f, 0.0f), {kDefault}, -1, 0.0f, 0.0f},
        {"behind: the sign of x", Vector3(-0.5f, 0.0f, -1.0f), {{180, -180, 90, -90, 0, 0}}, -1, -153.43495f, 0.0f},
    };
    for (const AngleCase& c : cases) {
        // Starts away from 0, so a case that expects 0 fails if the call returns without writing
        // its results.
        float yaw = -1.0f;
        float pitch = -1.0f;
        Procedural_LookAt::ChooseAngles(c.mDirection, Array(c.mConstraints), c.mForced, yaw, pitch);
        EXPECT_NEAR(yaw, c.mYaw, 2e-3f) << c.mName;
        EXPECT_NEAR(pitch, c.mPitch, 2e-3f) << c.mName;
    }
}

TEST(LookAtAnglesTest, SwappedEndsActAsOrdered)
{
    Procedural_LookAt lookAt;
    // The ends go in as minimum first and maximum second. They are put in order when the
    // constraints are stored, so the getter already shows them sorted and ChooseAngles can be
    // given the stored array.
    lookAt.SetConstraints(Array({{-20.0f, 20.0f, -10.0f, 30.0f, 0.0f, 0.0f}}));
    ASSERT_EQ(lookAt.GetConstraints().GetSize(), 1);
    const Constraint& c = lookAt.GetConstraints()[0];
    EXPECT_EQ(c.mMaxLeftRight, 20.0f);
    EXPECT_EQ(c.mMinLeftRight, -20.0f);
    EXPECT_EQ(c.mMaxUp, 30.0f);
    EXPECT_EQ(c.mMinUp, -10.0f);
    float yaw = 0.0f;
    float pitch = 0.0f;
    // Both angles lie inside the sorted ranges, -20 to 20 and -10 to 30, and so come back
    // unchanged.
    Procedural_LookAt::ChooseAngles(Direction(15.0f, 20.0f), lookAt.GetConstraints(), -1, yaw, pitch);
    EXPECT_NEAR(yaw, 15.0f, 1e-3f);
    EXPECT_NEAR(pitch, 20.0f, 1e-3f);
}

// The rotation is the yaw about +y applied after the pitch about +x, both by
// the right-hand rule: positive pitch turns about +x.
TEST(LookAtAnglesTest, TheRotationIsTheYawAfterThePitch)
{
    for (const auto& [yaw, pitch] : std::vector<std::pair<float, float>>{{30, 20}, {-40, 0}, {0, 35}, {12, -20}}) {
        const float y = yaw * kPi / 180.0f;
        const float p = pitch * kPi / 180.0f;
        const Quaternion aboutY(0.0f, std::sin(y / 2), 0.0f, std::cos(y / 2));
        const Quaternion aboutX(std::sin(p / 2), 0.0f, 0.0f, std::cos(p / 2));
        // The right-hand factor acts first, so this is pitch, then yaw. For yaw 30 and pitch 20 it
        // gives about (0.168, 0.255, -0.045, 0.951); the other order differs only in the sign of
        // z, which is why that component matters here.
        const Quaternion expected = aboutY * aboutX;
        const Quaternion q = Procedural_LookAt::Rotation(yaw, pitch);
        EXPECT_NEAR(q.x, expected.x, 1e-6f) << yaw << " " << pitch;
        EXPECT_NEAR(q.y, expected.y, 1e-6f) << yaw << " " << pitch;
        EXPECT_NEAR(q.z, expected.z, 1e-6f) << yaw << " " << pitch;
        EXPECT_NEAR(q.w, expected.w, 1e-6f) << yaw << " " << pitch;
    }
    // About sin(10 degrees), 0.174. The sign is checked by itself so that a flip shared by both
    // sides of the comparison above would still show.
    const Quaternion up = Procedural_LookAt::Rotation(0.0f, 20.0f);
    EXPECT_GT(up.x, 0.0f) << "a target above turns about +x";
}

} // namespace
