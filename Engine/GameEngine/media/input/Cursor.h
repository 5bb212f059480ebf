#pragma once

#include <cstdint>

#include "core/math/Color.h"
#include "core/object/WeakPointer.h"
#include "core/text/String.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/HandleLock.h"

class Agent;
class Z6Texture;

// The cursors the engine draws itself, in one global list addressed by
// index; cursor 0 exists from start-up to shutdown. Each holds its device
// position, how it is drawn (size, offset, colour, texture: what the render
// device's cursor pass reads), whether it is shown and follows its input
// device, and its rollover: the agent it is over and the script functions
// called when it rolls onto or off one. Positions cross this interface in
// window client pixels; while a 16:9 aspect is forced the stored value
// carries the letterboxed viewport's origin. Main thread only.
class Cursor {
public:
    // ---- the list ----
    // A new cursor whose index is the current count, appended.
    static Cursor* AddCursor();
    // Cursor 0, when the list is empty.
    static void EnsurePrimaryCursor();
    // Null for an index that has no cursor.
    static Cursor* GetCursor(int index);
    static int GetCursorCount();
    // The first cursor; null before start-up.
    static Cursor* GetPrimaryCursor() { return GetCursor(0); }
    static void SetMultipleEnabled(bool enabled) { sbMultipleEnabled = enabled; }
    static bool IsMultipleEnabled() { return sbMultipleEnabled; }
    // Turns the switch on or off, then adds cursors until there are `count`.
    static void EnableMultiple(bool enabled, int count);
    // Shutdown: every cursor goes and the list is empty.
    static void DeleteAll();
    // Shutdown and device release: every cursor lets go of its property sets
    // and its texture.
    static void ReleaseAll();
    // Every cursor forgets its rollover agent, without a roll-off.
    static void ResetRolloverStatus();
    // When the Lua state closes: every roll-on and roll-off name is emptied.
    static void ClearRolloverCallbacks();
    // Once a frame, before the input queue is handled: each input device's
    // cursor, when it exists and is enabled, takes the device's position.
    // Nothing without a game window.
    static void UpdateFromDevices();

    // ---- by index: a missing cursor reads (0, 0) and takes nothing ----
    static void GetCursorDevicePosition(int index, int& x, int& y);
    static void GetCursorPosition(int index, float& x, float& y);
    static void SetCursorPosition(int index, int x, int y);

    // ---- one cursor ----
    int GetIndex() const { return mIndex; }
    void SetVisible(bool visible) { mbVisible = visible; }
    bool IsVisible() const { return mbVisible; }
    void SetEnabled(bool enabled) { mbEnabled = enabled; }
    bool IsEnabled() const { return mbEnabled; }
    // Stores the client position (with the viewport's origin while 16:9 is
    // forced) and moves this cursor's input device there when a game window
    // exists; nothing when the cursor is there already.
    void SetPosition(int x, int y);
    void GetDevicePosition(int& x, int& y) const;
    // The client position over the window's size, 0..1 inside it; (0, 0)
    // without a game window.
    void GetPosition(float& x, float& y) const;
    void SetSize(float size) { mSize = size; }
    float GetSize() const { return mSize; }
    void SetOffset(float x, float y)
    {
        mOffsetX = x;
        mOffsetY = y;
    }
    void GetOffset(float& x, float& y) const
    {
        x = mOffsetX;
        y = mOffsetY;
    }
    void SetColor(const Color& color) { mColor = color; }
    const Color& GetColor() const { return mColor; }
    // The lock moves from the old texture to the new one.
    void SetTexture(const Handle<Z6Texture>& texture) { mhTexture.SetLocked(texture.GetHandleObjectInfo()); }
    const Handle<Z6Texture>& GetTexture() const { return mhTexture; }
    // The cursor's own set becomes the applied one, and is applied.
    void SetProperties(const Handle<PropertySet>& props);
    const Handle<PropertySet>& GetProperties() const { return mhProps; }
    const Handle<PropertySet>& GetAppliedProperties() const { return mhAppliedProps; }
    // Reads size, offset, colour and texture from the applied set (parents
    // searched); an absent key keeps its field, but an absent texture empties
    // it. Nothing when the set cannot be loaded.
    void ApplyProperties();
    void SetRolledOnCallback(const String& name) { mRollOnFunction = name; }
    void SetRolledOffCallback(const String& name) { mRollOffFunction = name; }
    const String& GetRolledOnCallback() const { return mRollOnFunction; }
    const String& GetRolledOffCallback() const { return mRollOffFunction; }
    // Onto an agent with a rollover module (others are ignored): the roll-on
    // function with the agent when one is set, else the agent's rollover
    // cursor set applied (the cursor's own one when that cannot be loaded).
    void RollOnAgent(Agent* agent);
    // Off the live rollover agent: the roll-off function with the agent when
    // one is set, else the cursor's own set applied again.
    void RollOffAgent();
    // Null when none, or once it is gone.
    Agent* GetRolloverAgent() const;

    // ---- the cursor module's schema ----
    // Writes "module_cursor.prop" with the keys and their defaults.
    static void CreateModuleProps();

    static constexpr float kDefaultSize = 24.0f;
    static constexpr float kDefaultOffset = 1.0f;

private:
    explicit Cursor(int index) : mIndex(index) {}

    static void OriginOffset(int& x, int& y);

    int32_t mIndex;
    int32_t mX = 0;
    int32_t mY = 0;
    bool mbVisible = false;
    bool mbEnabled = true;
    Handle<PropertySet> mhProps;
    Handle<PropertySet> mhAppliedProps;
    HandleLock<Z6Texture> mhTexture;
    WeakPtr<Agent> mpRolloverAgent;
    String mRollOnFunction;
    String mRollOffFunction;
    float mSize = kDefaultSize;
    Color mColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    float mOffsetX = kDefaultOffset;
    float mOffsetY = kDefaultOffset;

    static inline bool sbMultipleEnabled = false;
};
