/*
 * Keeps the program's list of cursors and, for each, its position, its look and the agent it is
 * over. Positions come from the window's mice or from SetPosition and are stored with the
 * letterbox origin added; the getters take it off again. The look is read from the applied
 * property set, which is the cursor's own set until RollOnAgent puts the agent's in its place and
 * RollOffAgent puts the cursor's back. If a script function is named for either event, it is
 * called instead of that change.
 */
#include "media/input/Cursor.h"

#include <memory>
#include <vector>

#include "meta/MathTypeDescriptions.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderDeviceState.h"
#include "render/textures/Z6Texture.h"
#include "scene/agents/Agent.h"
#include "scene/modules/AgentModules.h"
#include "scene/modules/Rollover.h"
#include "scene/nodes/Node.h"
#include "scene/requests/SceneScriptCalls.h"
#include "shell/window/GameWindow.h"

namespace {

const Symbol kCursorSize("Cursor Size");
const Symbol kCursorOffsetX("Cursor Offset X");
const Symbol kCursorOffsetY("Cursor Offset Y");
const Symbol kCursorColor("Cursor Color");
const Symbol kCursorTexture("Cursor Texture");

// The list is made at first use. It holds owning pointers, so a Cursor keeps its address when the
// vector grows, and pointers handed out by AddCursor or GetCursor hold until DeleteAll.
std::vector<std::unique_ptr<Cursor>>& Cursors()
{
    static std::vector<std::unique_ptr<Cursor>> sCursors;
    return sCursors;
}

Rollover* RolloverOf(Agent* agent)
{
    Node* node = agent ? agent->GetNode() : nullptr;
    return node ? node->GetObjData<Rollover>(Symbol(), false) : nullptr;
}

} // namespace

// ---- the list ----

Cursor* Cursor::AddCursor()
{
    std::vector<std::unique_ptr<Cursor>>& cursors = Cursors();
    // The size before the addition becomes the new cursor's index, so an index is also its place
    // in the list: the third cursor gets 2.
    cursors.emplace_back(new Cursor(int(cursors.size())));
    return cursors.back().get();
}

void Cursor::EnsurePrimaryCursor()
{
    if (Cursors().empty())
        AddCursor();
}

Cursor* Cursor::GetCursor(int index)
{
    std::vector<std::unique_ptr<Cursor>>& cursors = Cursors();
    return index >= 0 && size_t(index) < cursors.size() ? cursors[size_t(index)].get() : nullptr;
}

int Cursor::GetCursorCount()
{
    return int(Cursors().size());
}

// The list only grows here: with three cursors and a count of 2 none is removed, and cursors are
// added even when `enabled` is false.
void Cursor::EnableMultiple(bool enabled, int count)
{
    SetMultipleEnabled(enabled);
    while (GetCursorCount() < count)
        AddCursor();
}

void Cursor::DeleteAll()
{
    Cursors().clear();
}

// Drops the property and texture handles but keeps the cursors themselves, so their positions and
// indices survive.
void Cursor::ReleaseAll()
{
    for (std::unique_ptr<Cursor>& cursor : Cursors()) {
        cursor->mhProps.Clear();
        cursor->mhAppliedProps.Clear();
        cursor->mhTexture.Clear();
    }
}

// Forgets the agents without rolling off: no script function runs and the applied properties stay
// as they are.
void Cursor::ResetRolloverStatus()
{
    for (std::unique_ptr<Cursor>& cursor : Cursors())
        cursor->mpRolloverAgent.reset();
}

void Cursor::ClearRolloverCallbacks()
{
    for (std::unique_ptr<Cursor>& cursor : Cursors()) {
        cursor->mRollOnFunction.clear();
        cursor->mRollOffFunction.clear();
    }
}

void Cursor::UpdateFromDevices()
{
    GameWindow* window = GameWindow::GetInstance();
    if (!window)
        return;
    const int devices = window->GetMouseCount();
    for (int device = 0; device < devices; ++device) {
        // With one cursor the window's device is cursor 0's; with several,
        // each mouse names the cursor it drives.
        Cursor* cursor = GetCursor(IsMultipleEnabled() ? window->GetMouseId(device) : 0);
        // A mouse id without a cursor is passed over, and a disabled cursor keeps its last
        // position.
        if (!cursor || !cursor->IsEnabled())
            continue;
        WindowPoint pixels;
        window->GetCursorPixelPosition(pixels, device);
        OriginOffset(pixels.x, pixels.y);
        // Stored directly, since SetPosition would send the position back to the window it was
        // just read from.
        cursor->mX = pixels.x;
        cursor->mY = pixels.y;
    }
}

void Cursor::GetCursorDevicePosition(int index, int& x, int& y)
{
    x = 0;
    y = 0;
    if (const Cursor* cursor = GetCursor(index))
        cursor->GetDevicePosition(x, y);
}

void Cursor::GetCursorPosition(int index, float& x, float& y)
{
    x = 0.0f;
    y = 0.0f;
    if (const Cursor* cursor = GetCursor(index))
        cursor->GetPosition(x, y);
}

void Cursor::SetCursorPosition(int index, int x, int y)
{
    if (Cursor* cursor = GetCursor(index))
        cursor->SetPosition(x, y);
}

// ---- positions ----

// The letterboxed viewport's origin while 16:9 is forced, else (0, 0).
void Cursor::OriginOffset(int& x, int& y)
{
    if (!RenderDevice::State().mForceAspect)
        return;
    Rect viewport;
    RenderDevice::GetViewportRect(viewport);
    x += viewport.left;
    y += viewport.top;
}

void Cursor::SetPosition(int x, int y)
{
    // Compared in client pixels, as given: a stored value that carries the
    // viewport's origin must not hide a real move.
    int current = 0, currentY = 0;
    GetDevicePosition(current, currentY);
    if (current == x && currentY == y)
        return;
    // OriginOffset changes its arguments in place, so it works on copies and the window still gets
    // the client pixels. With a viewport left of 240, an x of 300 is stored as 540, and
    // GetDevicePosition returns 300.
    int storedX = x, storedY = y;
    OriginOffset(storedX, storedY);
    mX = storedX;
    mY = storedY;
    if (GameWindow* window = GameWindow::GetInstance())
        window->SetCursorPosition(mIndex, float(x), float(y));
}

void Cursor::GetDevicePosition(int& x, int& y) const
{
    int originX = 0, originY = 0;
    OriginOffset(originX, originY);
    x = mX - originX;
    y = mY - originY;
}

void Cursor::GetPosition(float& x, float& y) const
{
    WindowPoint client;
    GetDevicePosition(client.x, client.y);
    const Vector2 normalized = GameWindow::ClientToNormalized(client);
    x = normalized.x;
    y = normalized.y;
}

// ---- properties ----

void Cursor::SetProperties(const Handle<PropertySet>& props)
{
    // Both handles are set, so a call made during a rollover also replaces the agent's look at
    // once.
    mhProps = props;
    mhAppliedProps = props;
    ApplyProperties();
}

void Cursor::ApplyProperties()
{
    PropertySet* props = mhAppliedProps.GetObject();
    if (!props)
        return;
    props->GetKeyValue(kCursorSize, mSize, 1);
    props->GetKeyValue(kCursorOffsetX, mOffsetX, 1);
    props->GetKeyValue(kCursorOffsetY, mOffsetY, 1);
    props->GetKeyValue(kCursorColor, mColor, 1);
    Handle<Z6Texture> texture;
    props->GetKeyValue(kCursorTexture, texture, 1);
    SetTexture(texture);
}

// ---- rollover ----

void Cursor::RollOnAgent(Agent* agent)
{
    Rollover* rollover = RolloverOf(agent);
    if (!rollover)
        return;
    // Set before the script call, so that GetRolloverAgent already answers with this agent while
    // the function runs.
    mpRolloverAgent = agent;
    if (!mRollOnFunction.empty()) {
        SceneScriptCalls::Get().CallFunctionWithAgents(mRollOnFunction, agent, nullptr);
        return;
    }
    // An agent whose cursor set has no object leaves the look unchanged, and the applied handle
    // returns to the cursor's own set.
    mhAppliedProps = rollover->mhCursorProps;
    if (mhAppliedProps.GetObject())
        ApplyProperties();
    else
        mhAppliedProps = mhProps;
}

Agent* Cursor::GetRolloverAgent() const
{
    return mpRolloverAgent.get();
}

void Cursor::RollOffAgent()
{
    Agent* agent = mpRolloverAgent.get();
    if (!agent) {
        mpRolloverAgent.reset();
        return;
    }
    if (mRollOffFunction.empty()) {
        mhAppliedProps = mhProps;
        ApplyProperties();
    } else {
        SceneScriptCalls::Get().CallFunctionWithAgents(mRollOffFunction, agent, nullptr);
    }
    // Cleared last, so the roll-off function can still ask which agent is being left.
    mpRolloverAgent.reset();
}

// ---- the schema ----

void Cursor::CreateModuleProps()
{
    // Defaults for the same keys ApplyProperties reads: size 32, no offset, opaque white and an
    // empty texture handle.
    PropertySet props;
    props.SetKeyValue(kCursorSize, 32.0f, true);
    props.SetKeyValue(kCursorOffsetX, 0.0f, true);
    props.SetKeyValue(kCursorOffsetY, 0.0f, true);
    props.SetKeyValue(kCursorColor, Color(1.0f, 1.0f, 1.0f, 1.0f), true);
    props.SetKeyValue(kCursorTexture, Handle<Z6Texture>(), true);
    AgentModules::WriteModuleProps(AgentModules::GetModuleFileName(AgentModules::eCursor), props);
}
