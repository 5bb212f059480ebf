// The pass's own installers: interpolation, conversion from other values and
// the animatable scalars' mark.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "Install/EngineInstall.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/Long32.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaOperationRequests.h"
#include "registration/pass/OperationInstallers.h"

namespace {

class OperationInstallers : public ::testing::Test {
protected:
    // Runs before each test in the fixture, so the registration is called repeatedly within one
    // process.
    void SetUp() override { RegisterEngineTypes<>(); }

    // Only the description of T is passed on, so both ends must have the same type. The request
    // holds the target's address, which stays valid for the length of the call even when the
    // caller passes a temporary. The result is written over value.
    template <class T>
    static MetaOpResult Interpolate(T& value, const T& target, float t)
    {
        InterpolateRequest request;
        request.mT = t;
        request.mpTarget = &target;
        return PerformMetaOperation(&value, GetMetaClassDescription<T>(), nullptr, eMetaOpInterpolate, nullptr,
                                    &request);
    }

    // The source's own description travels with its address, so unlike Interpolate the two types
    // may differ and the operation can choose a conversion by S.
    template <class T, class S>
    static MetaOpResult Convert(T& value, const S& source)
    {
        ConvertFromInfo info;
        info.mpFromObject = &source;
        info.mpFromObjDescription = GetMetaClassDescription<S>();
        return PerformMetaOperation(&value, GetMetaClassDescription<T>(), nullptr, eMetaOpConvertFrom, nullptr, &info);
    }
};

TEST_F(OperationInstallers, NumbersMoveTowardTheTarget)
{
    float f = 1.0f;
    // 1 + (3 - 1) * 0.25 = 1.5.
    EXPECT_EQ(Interpolate(f, 3.0f, 0.25f), eMetaOp_Succeed);
    EXPECT_FLOAT_EQ(f, 1.5f);

    struct Case {
        int mFrom, mTo;
        float mT;
        int mExpected;
    };
    // Truncated toward zero, either way.
    for (const Case& c : {Case{0, 10, 0.55f, 5}, Case{0, -10, 0.55f, -5}, Case{10, 0, 1.0f, 0},
                          Case{-2147483647 - 1, 2147483647, 1.0f, 2147483647}}) {
        // 0.55 of the way to 10 is 5.5, stored as 5; toward -10 it is -5.5, stored as -5, where
        // rounding down would give -6. The last case spans 4294967295, which does not fit an int,
        // yet t = 1 must land exactly on the target.
        int value = c.mFrom;
        EXPECT_EQ(Interpolate(value, c.mTo, c.mT), eMetaOp_Succeed);
        EXPECT_EQ(value, c.mExpected) << c.mFrom << " -> " << c.mTo;
    }
    ULong32 u(10);
    EXPECT_EQ(Interpolate(u, ULong32(20), 0.5f), eMetaOp_Succeed);
    EXPECT_EQ(u.mValue, 15u);
    // The difference is read as unsigned: 10 toward 4 is 2^32 - 6 upward.
    ULong32 wrapped(10);
    // Half of 4294967290 is 2147483645, added to 10. A signed difference would have given 7.
    EXPECT_EQ(Interpolate(wrapped, ULong32(4), 0.5f), eMetaOp_Succeed);
    EXPECT_EQ(wrapped.mValue, 10u + 2147483645u);

    int untouched = 3;
    // Without a request there is no target or fraction to read: the operation fails and leaves the
    // value alone.
    EXPECT_EQ(
        PerformMetaOperation(&untouched, GetMetaClassDescription<int>(), nullptr, eMetaOpInterpolate, nullptr, nullptr),
        eMetaOp_Fail);
    EXPECT_EQ(untouched, 3);
}

TEST_F(OperationInstallers, SteppedValuesSwitchHalfway)
{
    // The switch includes the half itself: 0.49 keeps the old value and 0.5 takes the target.
    // Strings follow the same rule, with no blending of text.
    bool b = false;
    Interpolate(b, true, 0.49f);
    EXPECT_FALSE(b);
    Interpolate(b, true, 0.5f);
    EXPECT_TRUE(b);
    String text("before");
    Interpolate(text, String("after"), 0.2f);
    EXPECT_EQ(text, String("before"));
    Interpolate(text, String("after"), 0.8f);
    EXPECT_EQ(text, String("after"));
}

TEST_F(OperationInstallers, VectorsAndRotationsInterpolate)
{
    Vector3 v(0.0f, 2.0f, -4.0f);
    Interpolate(v, Vector3(2.0f, 2.0f, 4.0f), 0.5f);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.z, 0.0f);

    // A quarter turn about z, halfway: an eighth of a turn.
    const float half = std::sqrt(0.5f);
    // A quaternion stores the sine and cosine of half the angle, so sqrt(0.5) in z and w is 90
    // degrees. Half of that is 45 degrees, stored as the sine and cosine of 22.5 degrees, or
    // 0.3926991 radians.
    Quaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    Interpolate(q, Quaternion(0.0f, 0.0f, half, half), 0.5f);
    EXPECT_NEAR(q.z, std::sin(0.3926991f), 1e-5f);
    EXPECT_NEAR(q.w, std::cos(0.3926991f), 1e-5f);

    // A quarter of 90 degrees is 22.5, stored as the sine of 11.25 degrees, about 0.195. A
    // normalized linear blend would give about 0.187 here, though it agrees with the spherical one
    // at the halfway point above.
    Transform t(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f));
    Interpolate(t, Transform(Quaternion(0.0f, 0.0f, half, half), Vector3(4.0f, 0.0f, 0.0f)), 0.25f);
    EXPECT_FLOAT_EQ(t.mTrans.x, 1.0f);
    EXPECT_NEAR(t.mRot.z, std::sin(0.1963495f), 1e-5f);
}

TEST_F(OperationInstallers, ScalarsConvertFromOtherValues)
{
    int i = 0;
    // Leading spaces are skipped and reading stops at the first character that is no digit.
    EXPECT_EQ(Convert(i, String("  -42xyz")), eMetaOp_Succeed);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(Convert(i, 7.9f), eMetaOp_Succeed);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(Convert(i, true), eMetaOp_Succeed);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(Convert(i, 1e12), eMetaOp_Succeed); // saturates
    EXPECT_EQ(i, 2147483647);
    // A source with no conversion reports NotImplemented rather than Fail, and the earlier value
    // stays.
    EXPECT_EQ(Convert(i, Vector3(1.0f, 2.0f, 3.0f)), eMetaOp_NotImplemented);
    EXPECT_EQ(i, 2147483647);

    ULong32 u;
    // Negative sources clamp to 0 instead of wrapping to 4294967291. The string below exceeds
    // 2147483647, so its number cannot pass through a signed 32-bit int.
    EXPECT_EQ(Convert(u, -5), eMetaOp_Succeed);
    EXPECT_EQ(u.mValue, 0u);
    EXPECT_EQ(Convert(u, String("4000000000")), eMetaOp_Succeed);
    EXPECT_EQ(u.mValue, 4000000000u);

    String text;
    EXPECT_EQ(Convert(text, String("copied")), eMetaOp_Succeed);
    EXPECT_EQ(text, String("copied"));
    EXPECT_EQ(Convert(text, 12), eMetaOp_Succeed);
    EXPECT_EQ(text, String("12"));

    // An info in which no source was set gives Fail, unlike the unsupported vector source above.
    ConvertFromInfo empty;
    EXPECT_EQ(PerformMetaOperation(&i, GetMetaClassDescription<int>(), nullptr, eMetaOpConvertFrom, nullptr, &empty),
              eMetaOp_Fail);
}

TEST_F(OperationInstallers, TheAnimatableScalarsAreMarked)
{
    // The test looks for the operation's presence and never runs it. double serves as the
    // counterexample: being a number is not enough to get the mark.
    for (MetaClassDescription* d :
         {GetMetaClassDescription<float>(), GetMetaClassDescription<bool>(), GetMetaClassDescription<int>()})
        EXPECT_NE(d->GetOperation(eMetaOpFourteen), nullptr) << d->mTypeName;
    EXPECT_EQ(GetMetaClassDescription<double>()->GetOperation(eMetaOpFourteen), nullptr);
}

} // namespace
