/*
 * A test double for cursors, raw mice and the input mapper. Queries answer from public fields a
 * test sets beforehand, commands leave log entries, and queued events are also kept in mEvents for
 * comparison. Nothing feeds back: setting a cursor position or disabling input changes no field,
 * so later queries still give the test's values.
 */
#pragma once

#include <vector>

#include "shell/seams/InputSeam.h"
#include "shell/testing/SeamRecorder.h"

// Records the calls of the InputSeam into the shared log (see SeamRecorder).
class RecordingInput : public InputSeam {
public:
    explicit RecordingInput(SeamRecorder& log) : mLog(log) {}
    void DispatchEvents() override { mLog.Note("InputMapper::DispatchEvents"); }
    void DeactivateAll() override { mLog.Note("InputMapper::DeactivateAll"); }
    void DirectInputInitialize() override { mLog.Note("DirectInput::Initialize"); }
    void RawInputInitialize() override { mLog.Note("RawInput::Initialize"); }
    void PlatformInputMapperInitialize() override { mLog.Note("PlatformInputMapper::Initialize"); }
    void CursorEnsurePrimaryCursor() override { mLog.Note("Cursor::EnsurePrimaryCursor"); }
    void CursorReleaseAll() override { mLog.Note("Cursor::ReleaseAll"); }
    void CursorDeleteAll() override { mLog.Note("Cursor::DeleteAll"); }
    void CursorGetCursorPosition(int index, float& x, float& y) override
    {
        mLog.Note("Cursor::GetCursorPosition", index);
        x = mCursorX;
        y = mCursorY;
    }
    void QueueRawEvent(int inputCode, int event, float x, float y, Agent* agent, int device, void* data) override
    {
        mLog.Note("InputMapper::QueueRawEvent", inputCode, event, x, y, static_cast<const void*>(agent), device,
                  static_cast<const void*>(data));
        // The data pointer goes to the log alone; RawEvent has no field for it, so comparing
        // events ignores it.
        mEvents.push_back({inputCode, event, x, y, agent, device});
    }
    void SetInputEnabled(bool enabled) override { mLog.Note("InputMapper::SetInputEnabled", enabled); }
    bool CursorGetCursor(int index) override
    {
        mLog.Note("Cursor::GetCursor", index);
        return mbCursorExists;
    }
    void CursorGetDevicePosition(int index, int& x, int& y) override
    {
        mLog.Note("Cursor::GetDevicePosition", index);
        x = mDeviceX;
        y = mDeviceY;
    }
    // This and the joystick query leave no log entry, so asking them does not disturb an expected
    // call order.
    bool CursorIsMultipleEnabled() override { return mbMultipleCursors; }
    bool DirectInputIsJoystickEnabled() override { return mbJoystickEnabled; }
    void RawInputGetCursorPosition(float& x, float& y) override
    {
        mLog.Note("RawInput::GetCursorPosition");
        x = mRawX;
        y = mRawY;
    }
    void RawInputSetCursorPosition(float x, float y) override { mLog.Note("RawInput::SetCursorPosition", x, y); }
    int RawInputGetMouseCount() override
    {
        mLog.Note("RawInput::GetMouseCount");
        return int(mRawMouseIds.size());
    }
    int RawInputGetMouseButtons(int index) override
    {
        mLog.Note("RawInput::GetMouseButtons", index);
        // Gives the id stored for that mouse, or -1 out of range: with two ids, index 1 gives the
        // second, and index 2 or -1 gives -1.
        return index >= 0 && index < int(mRawMouseIds.size()) ? mRawMouseIds[size_t(index)] : -1;
    }
    void RawInputGetMousePosition(int index, float& x, float& y) override
    {
        mLog.Note("RawInput::GetMousePosition", index);
        // The index does not matter: one position serves all mice and RawInputGetCursorPosition
        // too, even for an index beyond the mouse count.
        x = mRawX;
        y = mRawY;
    }
    void RawInputSetMousePosition(int index, float x, float y) override
    {
        mLog.Note("RawInput::SetMousePosition", index, x, y);
    }
    void RawInputHandleInput(const void* rawInput) override { mLog.Note("RawInput::HandleInput", rawInput); }
    void InputMapperReleaseAllScriptReferences() override { mLog.Note("InputMapper::ReleaseAllScriptReferences"); }
    void CursorClearRolloverCallbacks() override { mLog.Note("Cursor::ClearRolloverCallbacks"); }

    struct RawEvent {
        int mInputCode;
        int mEvent;
        float mX;
        float mY;
        Agent* mpAgent;
        int mDevice;
        // Compares all members exactly: floats without tolerance and the agent by address, not by
        // content.
        bool operator==(const RawEvent&) const = default;
    };
    // Every event queued, in order.
    std::vector<RawEvent> mEvents;

    // The default 0, 0 counts as inside the view for the run loop's 0 to 1 check, so an active
    // window decides about the system cursor; a value such as 1.5 lies outside, and the system
    // cursor is wanted.
    float mCursorX = 0.0f;
    float mCursorY = 0.0f;
    bool mbCursorExists = false;
    int mDeviceX = 0;
    int mDeviceY = 0;
    bool mbMultipleCursors = false;
    bool mbJoystickEnabled = false;
    float mRawX = 0.0f;
    float mRawY = 0.0f;
    // One id per raw mouse.
    std::vector<int> mRawMouseIds;

private:
    SeamRecorder& mLog;
};
