/*
 * Implements three meta operations for basic types (14, Interpolate and ConvertFrom) and attaches
 * them to the types' descriptions. The Register functions call Install once per type, which adds a
 * record naming the handler; a handler later receives the object and an untyped userData, an
 * InterpolateRequest or a ConvertFromInfo. The Interpolate handlers unpack theirs through Request.
 * Conversions to a number share ConvertToNumber, and conversions between text and other types go
 * through the FromString and ToString operations. The handlers keep no state between calls.
 */
#include "registration/pass/OperationInstallers.h"

#include <cmath>
#include <cstdint>

#include "animation/chores/AnimOrChore.h"
#include "animation/chores/AnimOrChoreValueRules.h"
#include "animvalues/computed/ComputedValueOperations.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/Long32.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"

namespace {

// Each combination of type, operation number and handler is a function of its own with its own
// static record, so no two installs share a record and each record outlives the call.
template <class T, int Id, MetaOperation Function>
void Install()
{
    static MetaOperationDescription sRecord;
    GetMetaClassDescription<T>()->InstallSpecializedOperation(&sRecord, Id, Function);
}

// ---- 14 --------------------------------------------------------------------

MetaOpResult Animatable(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

// ---- Interpolate -------------------------------------------------------------

template <class T>
bool Request(void* object, void* userData, T*& value, const T*& target, float& t)
{
    const auto* request = static_cast<const InterpolateRequest*>(userData);
    if (!object || !request || !request->mpTarget)
        return false;
    // The casts check nothing: T comes from the variables the handler declares, so a handler may
    // be installed only on that very type. mT is passed on unclamped.
    value = static_cast<T*>(object);
    target = static_cast<const T*>(request->mpTarget);
    t = request->mT;
    return true;
}

MetaOpResult InterpolateFloat(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    float* value;
    const float* target;
    float t;
    if (!Request(object, userData, value, target, t))
        return eMetaOp_Fail;
    *value += (*target - *value) * t;
    return eMetaOp_Succeed;
}

// The whole sum is truncated, not the step: 10 toward 5 at 0.5 is 7.5 and gives 7, while -10
// toward -5 is -7.5 and gives -7. The bounds are open because anything above -2147483649 still
// truncates to the lowest int. With a share outside 0 to 1 that leaves the int range, or one that
// is not finite, the object keeps its value and the answer is still success.
MetaOpResult InterpolateInt(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    int* value;
    const int* target;
    float t;
    if (!Request(object, userData, value, target, t))
        return eMetaOp_Fail;
    // In double: a difference of two ints always fits, and the product is
    // truncated toward zero as the engine's float-to-int conversion does.
    const double moved = double(*value) + (double(*target) - double(*value)) * double(t);
    *value = std::isfinite(moved) && moved > -2147483649.0 && moved < 2147483648.0 ? int(moved) : *value;
    return eMetaOp_Succeed;
}

// Moving up is plain: 10 toward 20 at 0.5 gives 15. Moving down goes the long way round: 10 toward
// 4 has the difference 4294967290, so 0.5 gives 10 + 2147483645 = 2147483655, and 1 wraps round to
// exactly 4.
MetaOpResult InterpolateULong(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    ULong32* value;
    const ULong32* target;
    float t;
    if (!Request(object, userData, value, target, t))
        return eMetaOp_Fail;
    const uint32_t from = value->mValue;
    const uint32_t difference = target->mValue - from; // read as unsigned, wrapping
    const double moved = double(difference) * double(t);
    // A negative share makes the product negative, and converting a negative double straight to
    // uint32_t is undefined; int64_t holds the whole tested range, and its conversion to uint32_t
    // then wraps. Outside that range the value stays as it is.
    if (std::isfinite(moved) && moved > -4294967296.0 && moved < 4294967296.0)
        value->mValue = from + uint32_t(int64_t(moved));
    return eMetaOp_Succeed;
}

// For types with no value in between: a share of 0.49 leaves the object alone, 0.5 already copies
// the target. A NaN share fails the comparison and changes nothing.
template <class T>
MetaOpResult InterpolateStepped(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    T* value;
    const T* target;
    float t;
    if (!Request(object, userData, value, target, t))
        return eMetaOp_Fail;
    if (t >= 0.5f)
        *value = *target;
    return eMetaOp_Succeed;
}

MetaOpResult InterpolateVector3(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    Vector3* value;
    const Vector3* target;
    float t;
    if (!Request(object, userData, value, target, t))
        return eMetaOp_Fail;
    *value += (*target - *value) * t;
    return eMetaOp_Succeed;
}

MetaOpResult InterpolateQuaternion(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    Quaternion* value;
    const Quaternion* target;
    float t;
    if (!Request(object, userData, value, target, t))
        return eMetaOp_Fail;
    // Slerp writes to a local, so the object is never both an input and the output of the same
    // call.
    Quaternion result;
    Quaternion::Slerp(result, *value, *target, t);
    *value = result;
    return eMetaOp_Succeed;
}

// Rotation and translation move by the same share but independently, so the position follows a
// straight line whatever the rotation does: x from 0 to 8 at 0.25 gives 2.
MetaOpResult InterpolateTransform(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    Transform* value;
    const Transform* target;
    float t;
    if (!Request(object, userData, value, target, t))
        return eMetaOp_Fail;
    Quaternion rotation;
    Quaternion::Slerp(rotation, value->mRot, target->mRot, t);
    value->mRot = rotation;
    value->mTrans += (target->mTrans - value->mTrans) * t;
    return eMetaOp_Succeed;
}

// ---- ConvertFrom -------------------------------------------------------------

// A number of one of the scalar types, as a double; false for any other type.
bool ReadNumber(const void* source, MetaClassDescription* type, double& out)
{
    // Types are told apart by the address of their description, which works because each type has
    // just one. A double holds every 32-bit integer and every float exactly, so nothing is rounded
    // at this stage.
    if (type == GetMetaClassDescription<bool>())
        out = *static_cast<const bool*>(source) ? 1.0 : 0.0;
    else if (type == GetMetaClassDescription<char>())
        out = *static_cast<const char*>(source);
    else if (type == GetMetaClassDescription<unsigned char>())
        out = *static_cast<const unsigned char*>(source);
    else if (type == GetMetaClassDescription<short>())
        out = *static_cast<const short*>(source);
    else if (type == GetMetaClassDescription<unsigned short>())
        out = *static_cast<const unsigned short*>(source);
    else if (type == GetMetaClassDescription<int>())
        out = *static_cast<const int*>(source);
    else if (type == GetMetaClassDescription<unsigned int>())
        out = *static_cast<const unsigned int*>(source);
    else if (type == GetMetaClassDescription<Long32>())
        out = static_cast<const Long32*>(source)->mValue;
    else if (type == GetMetaClassDescription<ULong32>())
        out = static_cast<const ULong32*>(source)->mValue;
    else if (type == GetMetaClassDescription<float>())
        out = *static_cast<const float*>(source);
    else if (type == GetMetaClassDescription<double>())
        out = *static_cast<const double*>(source);
    else
        return false;
    return true;
}

// Out-of-range and NaN sources saturate rather than being undefined.
template <class T>
T Saturated(double value, double low, double high)
{
    // Tested first because every comparison with NaN is false: it would pass both range checks and
    // reach the cast.
    if (std::isnan(value))
        return T(0);
    if (value <= low)
        return T(low);
    if (value >= high)
        return T(high);
    return T(value);
}

template <class Number>
MetaOpResult ConvertToNumber(void* object, MetaClassDescription* type, void* userData, Number (*fromDouble)(double))
{
    const auto* info = static_cast<const ConvertFromInfo*>(userData);
    if (!object || !info || !info->mpFromObject || !info->mpFromObjDescription)
        return eMetaOp_Fail;
    if (info->mpFromObjDescription == GetMetaClassDescription<String>()) {
        // FromString gets a copy, so nothing it does to the text can touch the source. Its answer
        // is returned unchanged, a failure included.
        String text = *static_cast<const String*>(info->mpFromObject);
        return PerformMetaOperation(object, type, nullptr, eMetaOpFromString, nullptr, &text);
    }
    double number = 0.0;
    if (!ReadNumber(info->mpFromObject, info->mpFromObjDescription, number))
        return eMetaOp_NotImplemented;
    *static_cast<Number*>(object) = fromDouble(number);
    return eMetaOp_Succeed;
}

// The fraction is dropped before the range check: -3.7 gives -3, and 3000000000 gives 2147483647.
MetaOpResult ConvertInt(void* object, MetaClassDescription* type, MetaMemberDescription*, void* userData)
{
    return ConvertToNumber<int>(object, type, userData,
                                [](double v) { return Saturated<int>(std::trunc(v), -2147483648.0, 2147483647.0); });
}

// Negative sources become 0 and do not wrap: an int of -1 gives 0, and 5000000000.0 gives
// 4294967295.
MetaOpResult ConvertULong(void* object, MetaClassDescription* type, MetaMemberDescription*, void* userData)
{
    return ConvertToNumber<ULong32>(object, type, userData, [](double v) {
        return ULong32(Saturated<uint32_t>(std::trunc(v), 0.0, 4294967295.0));
    });
}

MetaOpResult ConvertString(void* object, MetaClassDescription*, MetaMemberDescription*, void* userData)
{
    const auto* info = static_cast<const ConvertFromInfo*>(userData);
    if (!object || !info || !info->mpFromObject || !info->mpFromObjDescription)
        return eMetaOp_Fail;
    auto* text = static_cast<String*>(object);
    if (info->mpFromObjDescription == GetMetaClassDescription<String>()) {
        *text = *static_cast<const String*>(info->mpFromObject);
        return eMetaOp_Succeed;
    }
    // Filled in place of the object, so a ToString that fails leaves the object's old text intact.
    String converted;
    const MetaOpResult result = PerformMetaOperation(const_cast<void*>(info->mpFromObject), info->mpFromObjDescription,
                                                     nullptr, eMetaOpToString, nullptr, &converted);
    if (result == eMetaOp_Succeed)
        *text = converted;
    return result;
}

} // namespace

void RegisterAnimatableScalars()
{
    Install<float, eMetaOpFourteen, Animatable>();
    Install<bool, eMetaOpFourteen, Animatable>();
    Install<int, eMetaOpFourteen, Animatable>();
}

void RegisterInterpolation()
{
    Install<float, eMetaOpInterpolate, InterpolateFloat>();
    Install<bool, eMetaOpInterpolate, InterpolateStepped<bool>>();
    Install<int, eMetaOpInterpolate, InterpolateInt>();
    Install<ULong32, eMetaOpInterpolate, InterpolateULong>();
    Install<String, eMetaOpInterpolate, InterpolateStepped<String>>();
    Install<Vector3, eMetaOpInterpolate, InterpolateVector3>();
    Install<Quaternion, eMetaOpInterpolate, InterpolateQuaternion>();
    Install<Transform, eMetaOpInterpolate, InterpolateTransform>();
}

// The handlers ask for FromString and ToString when a conversion runs, not here, so those
// operations may be installed before or after this call.
void RegisterScalarConvertFrom()
{
    Install<int, eMetaOpConvertFrom, ConvertInt>();
    Install<ULong32, eMetaOpConvertFrom, ConvertULong>();
    Install<String, eMetaOpConvertFrom, ConvertString>();
}

void RegisterPassComputedValueOperations()
{
    // This call covers the animated values library's own types; AnimOrChore comes from the
    // animation library and gets its record separately.
    RegisterComputedValueOperations();
    InstallComputedValueOperation<AnimOrChore>();
}
