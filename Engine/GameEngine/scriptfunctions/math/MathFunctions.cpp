// The math group: vector and quaternion tables made, combined and compared
// in single precision, and rays against planes and selection boxes. Nothing
// here prints a line of its own; the readers report bad tables, and numbers
// that are not finite go through the arithmetic as they are (scripts test
// them with VectorIsFinite).
//
// The in-place forms and VectorSet write their result into argument 1 with
// lua_settable, so a __newindex sees each field and a value that is no table
// raises Lua's indexing error. Lua unwinds that with longjmp: nothing with a
// destructor may be alive in those functions when they write.

#include <algorithm>
#include <cmath>

#include "core/math/BoundingBox.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "scene/agents/Agent.h"
#include "scene/modules/Selectable.h"
#include "scene/nodes/Node.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/ScriptFunctionHelpers.h"

namespace {

// A vector shorter than this is never scaled.
constexpr float kEpsilon = 1e-20f;
constexpr float kPi = 3.14159265f;

// Unreadable arguments count as the zero vector and the identity, after the
// reader's line.
Vector3 ReadVector(lua_State* L, int index)
{
    Vector3 v(0.0f, 0.0f, 0.0f);
    ScriptManager::GetVector3Param(L, index, v);
    return v;
}

Quaternion ReadQuaternion(lua_State* L, int index)
{
    Quaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    ScriptManager::GetQuaternionParam(L, index, q);
    return q;
}

Vector3 ScaledTo(const Vector3& v, float length)
{
    const float current = v.Length();
    return current >= kEpsilon ? v * (length / current) : v;
}

void Push(lua_State* L, float value)
{
    lua_pushnumber(L, value);
}

void Push(lua_State* L, bool value)
{
    lua_pushboolean(L, value);
}

void Push(lua_State* L, const Vector3& value)
{
    ScriptManager::PushVector3(L, value);
}

// Writes x, y and z, in that order, into the value at index 1; raises when it
// is no table (see the top of the file).
void WriteIntoArgument(lua_State* L, const Vector3& v)
{
    static constexpr ScriptManager::KeyRef kKeys[] = {ScriptManager::eKeyX, ScriptManager::eKeyY, ScriptManager::eKeyZ};
    for (int i = 0; i < 3; ++i) {
        ScriptManager::PushInternedKey(L, kKeys[i]);
        lua_pushnumber(L, v[i]);
        lua_settable(L, 1);
    }
}

// ---- the shapes of the functions ----

// A vector made of argument 1 (read first) and whatever else the operation
// reads from the frame.
using VectorOperation = Vector3 (*)(const ScriptFunctionFrame& frame, const Vector3& a);

template <VectorOperation kOperation>
int NewVector(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Vector3 a = ReadVector(L, 1);
    const Vector3 result = kOperation(frame, a);
    frame.Clear();
    ScriptManager::PushVector3(L, result);
    return frame.Return();
}

// Nothing, or the table itself when kReturnsTable.
template <VectorOperation kOperation, bool kReturnsTable = false>
int InPlace(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Vector3 a = ReadVector(L, 1);
    const Vector3 result = kOperation(frame, a);
    lua_settop(L, 1);
    WriteIntoArgument(L, result);
    if constexpr (!kReturnsTable)
        frame.Clear();
    return frame.Return();
}

template <class Result, Result (*kOperation)(const Vector3&)>
int OfOneVector(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Vector3 a = ReadVector(L, 1);
    frame.Clear();
    Push(L, kOperation(a));
    return frame.Return();
}

template <class Result, Result (*kOperation)(const Vector3&, const Vector3&)>
int OfTwoVectors(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Vector3 a = ReadVector(L, 1);
    const Vector3 b = ReadVector(L, 2);
    frame.Clear();
    Push(L, kOperation(a, b));
    return frame.Return();
}

// ---- vector operations ----

Vector3 Add(const ScriptFunctionFrame& frame, const Vector3& a)
{
    return a + ReadVector(frame.L(), 2);
}

Vector3 Subtract(const ScriptFunctionFrame& frame, const Vector3& a)
{
    return a - ReadVector(frame.L(), 2);
}

Vector3 Cross(const ScriptFunctionFrame& frame, const Vector3& a)
{
    return a.Cross(ReadVector(frame.L(), 2));
}

Vector3 Scale(const ScriptFunctionFrame& frame, const Vector3& a)
{
    return a * frame.Number(2);
}

Vector3 Negate(const ScriptFunctionFrame&, const Vector3& a)
{
    return a * -1.0f;
}

// The length is read from a call of two or more arguments.
Vector3 NormalizeTo(const ScriptFunctionFrame& frame, const Vector3& a)
{
    return ScaledTo(a, frame.Number(2, 1.0f));
}

Vector3 NormalizeToOne(const ScriptFunctionFrame&, const Vector3& a)
{
    return ScaledTo(a, 1.0f);
}

// A missing length is 0.
Vector3 SetLength(const ScriptFunctionFrame& frame, const Vector3& a)
{
    return ScaledTo(a, frame.Number(2));
}

// The minimum first, so a minimum above the maximum wins; it is read only
// from a call of exactly three arguments.
Vector3 Clamp(const ScriptFunctionFrame& frame, const Vector3& a)
{
    const float max = frame.Number(2);
    const float min = frame.ArgCount() == 3 ? frame.Number(3) : 0.0f;
    const float length = a.Length();
    if (min > length)
        return ScaledTo(a, min);
    if (length > max)
        return ScaledTo(a, max);
    return a;
}

// Missing numbers count as 0.
Vector3 Components(const ScriptFunctionFrame& frame, const Vector3&)
{
    return Vector3(frame.Number(2), frame.Number(3), frame.Number(4));
}

Vector3 Project(const Vector3& a, const Vector3& b)
{
    return b * (a.Dot(b) / b.Dot(b));
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.Dot(b);
}

float Distance(const Vector3& a, const Vector3& b)
{
    return (a - b).Length();
}

float DistanceSq(const Vector3& a, const Vector3& b)
{
    return (a - b).LengthSquared();
}

float Length(const Vector3& a)
{
    return a.Length();
}

float LengthSq(const Vector3& a)
{
    return a.LengthSquared();
}

bool Compare(const Vector3& a, const Vector3& b)
{
    return (a - b).LengthSquared() < 1e-8f;
}

// Only NaN fails: an infinity equals itself.
bool IsFinite(const Vector3& a)
{
    return a.x == a.x && a.y == a.y && a.z == a.z;
}

Vector3 Normalized(const Vector3& v)
{
    return ScaledTo(v, 1.0f);
}

// The full angle from a to b, signed by the right-hand rule about the axis
// (not its projection onto the axis's plane).
template <const Vector3& kAxis>
float Delta(const Vector3& a, const Vector3& b)
{
    const Vector3 from = Normalized(a);
    const Vector3 to = Normalized(b);
    return std::atan2(from.Cross(to).Dot(kAxis), from.Dot(to));
}

// ---- constructors ----

// (0, 0, 0), a copy of a vector, (x, y, 0) or (x, y, z); four or more
// arguments come back unchanged.
int VectorNew(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    if (frame.ArgCount() >= 4)
        return frame.Return();
    Vector3 v(0.0f, 0.0f, 0.0f);
    if (frame.ArgCount() == 1)
        v = ReadVector(L, 1);
    else if (frame.ArgCount() >= 2)
        v = Vector3(frame.Number(1), frame.Number(2), frame.Number(3));
    frame.Clear();
    ScriptManager::PushVector3(L, v);
    return frame.Return();
}

// The identity; a direction's rotation; an axis and an angle in radians.
// Three or more arguments come back unchanged.
int QuaternionNew(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    if (frame.ArgCount() >= 3)
        return frame.Return();
    Quaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    if (frame.ArgCount() == 1) {
        // SetDirection refuses a direction that is not of unit length, so a
        // zero one keeps the identity.
        q.SetDirection(Normalized(ReadVector(L, 1)));
    } else if (frame.ArgCount() == 2) {
        const Vector3 axis = Normalized(ReadVector(L, 1));
        q.SetAxisAngle(axis, frame.Number(2));
    }
    frame.Clear();
    ScriptManager::PushQuaternion(L, q);
    return frame.Return();
}

// ---- quaternions ----

int QuaternionGetEuler(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Quaternion q = ReadQuaternion(L, 1);
    frame.Clear();
    Vector3 angles;
    q.GetEuler(angles.x, angles.y, angles.z);
    ScriptManager::PushVector3(L, angles);
    return frame.Return();
}

int QuaternionGetForward(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Quaternion q = ReadQuaternion(L, 1);
    frame.Clear();
    ScriptManager::PushVector3(L, q.Rotate(Vector3::Forward));
    return frame.Return();
}

int QuaternionSlerp(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Quaternion from = ReadQuaternion(L, 1);
    const Quaternion to = ReadQuaternion(L, 2);
    const float t = frame.Number(3);
    frame.Clear();
    Quaternion out;
    ScriptManager::PushQuaternion(L, Quaternion::Slerp(out, from, to, t));
    return frame.Return();
}

// The Hamilton product, not normalised.
int QuaternionComposite(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Quaternion a = ReadQuaternion(L, 1);
    const Quaternion b = ReadQuaternion(L, 2);
    frame.Clear();
    ScriptManager::PushQuaternion(L, a * b);
    return frame.Return();
}

// ---- rotations and angles ----

// The angle is in degrees; the axis is taken as it is (the rotation is
// normalised afterwards).
int MathRotateAroundAxis(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Vector3 v = ReadVector(L, 1);
    const Vector3 axis = ReadVector(L, 2);
    const float radians = frame.Number(3) * (kPi / 180.0f);
    frame.Clear();
    ScriptManager::PushVector3(L, Quaternion(axis, radians).Rotate(v));
    return frame.Return();
}

// {pitch, yaw, 0} of a direction, in degrees.
int MathGetEulars(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Vector3 d = Normalized(ReadVector(L, 1));
    frame.Clear();
    // A unit vector's y may pass 1 by a rounding step, where asin gives NaN.
    const float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f));
    const float yaw = std::atan2(d.x, d.z);
    ScriptManager::PushVector3(L, Vector3(pitch, yaw, 0.0f) * (180.0f / kPi));
    return frame.Return();
}

// ---- lines, planes and boxes ----

// |u × w| / |u|: a line through one point (A = B) gives NaN.
int MathPointLineDistance(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const Vector3 p = ReadVector(L, 1);
    const Vector3 a = ReadVector(L, 2);
    const Vector3 b = ReadVector(L, 3);
    frame.Clear();
    const Vector3 u = b - a;
    lua_pushnumber(L, u.Cross(a - p).Length() / u.Length());
    return frame.Return();
}

// Ray origin, ray direction, plane point and plane normal, in that order.
struct RayAndPlane {
    Vector3 mOrigin;
    Vector3 mDirection;
    Vector3 mPoint;
    Vector3 mNormal;
};

RayAndPlane ReadRayAndPlane(lua_State* L)
{
    return {ReadVector(L, 1), ReadVector(L, 2), ReadVector(L, 3), ReadVector(L, 4)};
}

// The whole line meets the plane, behind the origin too; only an exactly
// parallel ray gives (0, 0, 0).
int MathRayPlaneIntersect(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const RayAndPlane r = ReadRayAndPlane(L);
    frame.Clear();
    const float h = r.mNormal.Dot(r.mDirection);
    Vector3 hit(0.0f, 0.0f, 0.0f);
    if (h != 0.0f)
        hit = r.mOrigin + r.mDirection * (r.mNormal.Dot(r.mPoint - r.mOrigin) / h);
    ScriptManager::PushVector3(L, hit);
    return frame.Return();
}

// The origin and the plane's point are read (their lines show) and not used.
int MathDoRayAndPlaneIntersect(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const RayAndPlane r = ReadRayAndPlane(L);
    frame.Clear();
    lua_pushboolean(L, r.mNormal.Dot(r.mDirection) != 0.0f);
    return frame.Return();
}

// Where along the segment from S to S + D it first touches the agent's
// selection box: 0 from inside, the entry when only the end is inside, else
// the nearest face crossed; nil on a miss. The segment is compared with the
// box as stored, in the agent's own space: it is not moved into that space,
// so for an agent away from the origin the caller does that.
int MathRayAgentIntersect(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    // A NaN coordinate would read as inside every box.
    const Vector3 start = frame.StoredVector3(1, ScriptNumbers::kFinite);
    const Vector3 delta = frame.StoredVector3(2, ScriptNumbers::kFinite);
    const Ptr<Agent> agent = GetAgentFromLuaArg(L, 3);
    frame.Clear();
    Node* node = agent && !frame.Refused() ? agent->GetNode() : nullptr;
    const Selectable* selectable = node ? node->GetObjData<Selectable>(Symbol(), false) : nullptr;
    if (!selectable) {
        lua_pushnil(L);
        return frame.Return();
    }
    const BoundingBox& box = selectable->mBoundingBox;
    const Vector3 end = start + delta;
    const int startCode = box.Outcode(start);
    const int endCode = box.Outcode(end);
    float t = 0.0f;
    bool hit = true;
    if (startCode == 0)
        t = 0.0f;
    else if (endCode == 0) {
        // The end is inside, so the start's faces hold the entry; rounding
        // may miss it by a hair, and then the end itself is the touch.
        if (!Selectable::NearestFaceCrossing(box, start, end, startCode, t))
            t = 1.0f;
    } else if (startCode & endCode)
        hit = false;
    else
        hit = Selectable::NearestFaceCrossing(box, start, end, startCode ^ endCode, t);
    if (hit)
        lua_pushnumber(L, t);
    else
        lua_pushnil(L);
    return frame.Return();
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupMath);
ScriptBindingEntry sMathRayAgentIntersect(sGroup, &MathRayAgentIntersect, "MathRayAgentIntersect");
ScriptBindingEntry sMathPointLineDistance(sGroup, &MathPointLineDistance, "MathPointLineDistance");
ScriptBindingEntry sMathRayPlaneIntersect(sGroup, &MathRayPlaneIntersect, "MathRayPlaneIntersect");
ScriptBindingEntry sMathDoRayAndPlaneIntersect(sGroup, &MathDoRayAndPlaneIntersect, "MathDoRayAndPlaneIntersect");
ScriptBindingEntry sMathRotateAroundAxis(sGroup, &MathRotateAroundAxis, "MathRotateAroundAxis");
ScriptBindingEntry sMathGetEulars(sGroup, &MathGetEulars, "MathGetEulars");
ScriptBindingEntry sQuaternion(sGroup, &QuaternionNew, "Quaternion");
ScriptBindingEntry sQuaternionGetEuler(sGroup, &QuaternionGetEuler, "QuaternionGetEuler");
ScriptBindingEntry sQuaternionGetForward(sGroup, &QuaternionGetForward, "QuaternionGetForward");
ScriptBindingEntry sQuaternionSlerp(sGroup, &QuaternionSlerp, "QuaternionSlerp");
ScriptBindingEntry sQuaternionComposite(sGroup, &QuaternionComposite, "QuaternionComposite");
ScriptBindingEntry sVector(sGroup, &VectorNew, "Vector");
ScriptBindingEntry sVectorSet(sGroup, &InPlace<&Components>, "VectorSet");
ScriptBindingEntry sVectorIsFinite(sGroup, &OfOneVector<bool, &IsFinite>, "VectorIsFinite");
ScriptBindingEntry sVectorGetPitchDelta(sGroup, &OfTwoVectors<float, &Delta<Vector3::Left>>, "VectorGetPitchDelta");
ScriptBindingEntry sVectorGetYawDelta(sGroup, &OfTwoVectors<float, &Delta<Vector3::Up>>, "VectorGetYawDelta");
ScriptBindingEntry sVectorGetRollDelta(sGroup, &OfTwoVectors<float, &Delta<Vector3::Forward>>, "VectorGetRollDelta");
ScriptBindingEntry sVectorCompare(sGroup, &OfTwoVectors<bool, &Compare>, "VectorCompare");
ScriptBindingEntry sVectorProject(sGroup, &OfTwoVectors<Vector3, &Project>, "VectorProject");
ScriptBindingEntry sVectorSubtract(sGroup, &NewVector<&Subtract>, "VectorSubtract");
ScriptBindingEntry sVectorSubtractInPlace(sGroup, &InPlace<&Subtract>, "VectorSubtractInPlace");
ScriptBindingEntry sVectorCross(sGroup, &NewVector<&Cross>, "VectorCross");
ScriptBindingEntry sVectorCrossInPlace(sGroup, &InPlace<&Cross>, "VectorCrossInPlace");
ScriptBindingEntry sVectorDot(sGroup, &OfTwoVectors<float, &Dot>, "VectorDot");
ScriptBindingEntry sVectorDistance(sGroup, &OfTwoVectors<float, &Distance>, "VectorDistance");
ScriptBindingEntry sVectorDistanceSq(sGroup, &OfTwoVectors<float, &DistanceSq>, "VectorDistanceSq");
ScriptBindingEntry sVectorLength(sGroup, &OfOneVector<float, &Length>, "VectorLength");
ScriptBindingEntry sVectorLengthSq(sGroup, &OfOneVector<float, &LengthSq>, "VectorLengthSq");
ScriptBindingEntry sVectorAdd(sGroup, &NewVector<&Add>, "VectorAdd");
ScriptBindingEntry sVectorAddInPlace(sGroup, &InPlace<&Add>, "VectorAddInPlace");
ScriptBindingEntry sVectorClamp(sGroup, &NewVector<&Clamp>, "VectorClamp");
ScriptBindingEntry sVectorClampInPlace(sGroup, &InPlace<&Clamp>, "VectorClampInPlace");
ScriptBindingEntry sVectorScale(sGroup, &NewVector<&Scale>, "VectorScale");
ScriptBindingEntry sVectorScaleInPlace(sGroup, &InPlace<&Scale>, "VectorScaleInPlace");
ScriptBindingEntry sVectorNegate(sGroup, &NewVector<&Negate>, "VectorNegate");
ScriptBindingEntry sVectorNegateInPlace(sGroup, &InPlace<&Negate>, "VectorNegateInPlace");
ScriptBindingEntry sVectorNormalize(sGroup, &NewVector<&NormalizeTo>, "VectorNormalize");
ScriptBindingEntry sVectorNormalizeInPlace(sGroup, &InPlace<&NormalizeToOne>, "VectorNormalizeInPlace");
ScriptBindingEntry sVectorSetLength(sGroup, &NewVector<&SetLength>, "VectorSetLength");
ScriptBindingEntry sVectorSetLengthInPlace(sGroup, &InPlace<&SetLength, true>, "VectorSetLengthInPlace");

} // namespace
