// Where a chore's agent is attached while the chore plays. A chore that
// cannot be loaded, or has no agent of the name (letter case ignored),
// changes nothing and says nothing.

#include <numbers>

#include "animation/chores/ChoreAgent.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "lua.h"
#include "scriptfunctions/chore/ChoreFunctions.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

namespace {

// The attachment of the chore agent named by argument 2; null when there is none.
ChoreAgent::Attachment* AttachmentFromArgs(const ScriptFunctionFrame& frame, Handle<Chore>& handle)
{
    // The handle is the caller's, so it is still in scope when the caller writes through the
    // pointer returned here, which leads into the loaded chore.
    Chore* chore = ChoreFromLuaArg(frame.L(), 1, handle);
    if (!chore)
        return nullptr;
    // The result of FindAgent goes to GetAgent unchecked, so a name that is not found has to come
    // back as a null agent. The local Ptr ends with this function; the returned address relies on
    // the chore still holding its agent.
    const Ptr<ChoreAgent> agent = chore->GetAgent(chore->FindAgent(frame.Text(2)));
    return agent ? &agent->mAttachment : nullptr;
}

// Argument 3 into one of the attachment's switches.
int SetAttachmentFlag(lua_State* L, bool ChoreAgent::Attachment::*flag)
{
    // One body serves both switches: the member pointer picks the field, and a missing attachment
    // leaves it as it was.
    ScriptFunctionFrame frame(L);
    Handle<Chore> handle;
    ChoreAgent::Attachment* attachment = AttachmentFromArgs(frame, handle);
    const bool value = frame.Bool(3);
    frame.Clear();
    if (attachment)
        attachment->*flag = value;
    return frame.Return();
}

// Degrees to radians, so 90 becomes about 1.5708.
float Radians(float degrees)
{
    return degrees * (std::numbers::pi_v<float> / 180.0f);
}

} // namespace

// Stores the two names as text without looking either up here, so a target that does not exist is
// accepted silently.
int ChoreSetAttachmentAgent(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Handle<Chore> handle;
    ChoreAgent::Attachment* attachment = AttachmentFromArgs(frame, handle);
    const String target = frame.Text(3);
    const String node = frame.Text(4);
    frame.Clear();
    if (attachment) {
        attachment->mAttachTo = target;
        attachment->mAttachToNode = node;
        // An empty target name is how a script turns the attachment off: both names are still
        // overwritten, but mbDoAttach becomes false. Any other name turns it on.
        attachment->mbDoAttach = !target.empty();
    }
    return frame.Return();
}

int ChoreSetAttachmentPosition(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Handle<Chore> handle;
    ChoreAgent::Attachment* attachment = AttachmentFromArgs(frame, handle);
    const Vector3 position(frame.StoredNumber(3, ScriptNumbers::kAny), frame.StoredNumber(4, ScriptNumbers::kAny),
                           frame.StoredNumber(5, ScriptNumbers::kAny));
    frame.Clear();
    // The three numbers stand or fall together: one refused coordinate keeps the whole old
    // position.
    if (attachment && !frame.Refused())
        attachment->mAttachPos = position;
    return frame.Return();
}

int ChoreSetAttachmentRotation(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Handle<Chore> handle;
    ChoreAgent::Attachment* attachment = AttachmentFromArgs(frame, handle);
    // Angles arrive in degrees and are converted before the refusal check, which is harmless
    // because nothing is stored until that check has passed.
    const float x = Radians(frame.StoredNumber(3, ScriptNumbers::kAny));
    const float y = Radians(frame.StoredNumber(4, ScriptNumbers::kAny));
    const float z = Radians(frame.StoredNumber(5, ScriptNumbers::kAny));
    frame.Clear();
    if (attachment && !frame.Refused())
        attachment->mAttachQuat = Quaternion().SetEuler(x, y, z);
    return frame.Return();
}

int ChoreSetAttachmentQuaternion(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    Handle<Chore> handle;
    ChoreAgent::Attachment* attachment = AttachmentFromArgs(frame, handle);
    const ScriptNumberRange range = ScriptNumbers::kRotationComponent;
    // The range is the one for rotation components, narrower in purpose than the kAny used for
    // positions and angles.
    Quaternion rotation(frame.StoredNumber(3, range), frame.StoredNumber(4, range), frame.StoredNumber(5, range),
                        frame.StoredNumber(6, range));
    frame.Clear();
    // Stored at unit length, unlike AgentSetRotFromQuat, which keeps what it is given: components
    // 0, 0, 0, 2 are stored as 0, 0, 0, 1.
    if (attachment && !frame.Refused())
        attachment->mAttachQuat = rotation.Normalize();
    return frame.Return();
}

int ChoreSetAttachmentPreserveWorldPos(lua_State* L)
{
    return SetAttachmentFlag(L, &ChoreAgent::Attachment::mbAttachPreserveWorldPos);
}

int ChoreSetAttachmentLeaveAttached(lua_State* L)
{
    return SetAttachmentFlag(L, &ChoreAgent::Attachment::mbLeaveAttachedWhenComplete);
}
