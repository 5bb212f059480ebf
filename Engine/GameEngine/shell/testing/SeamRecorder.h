#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/math/Vector2.h"
#include "core/text/String.h"

// The log the seam recorders (RecordingRender, RecordingScenes, ...) share,
// for tests that check the order in which the engine calls its subsystems. A call
// is logged as the later subsystem names it, with its arguments:
// "PlaybackController::UpdateAll(0.2, 0.2)", "ScriptManager::FunctionExists("EnginePostUpdate")".
// Answers are fields a test sets beforehand; flag queries (IsWindowed,
// GetForceAspect, CursorIsMultipleEnabled, DirectInputIsJoystickEnabled) are
// answered from their fields and not logged.
class SeamRecorder {
public:
    std::vector<std::string> mCalls;
    // Runs after a call is logged; a test makes a step do something with it.
    std::function<void(const std::string& call)> mOnCall;

    void Note(const char* operation) { Add(operation); }
    template <class... Args>
    void Note(const char* operation, const Args&... args)
    {
        std::string call = operation;
        call += '(';
        bool first = true;
        ((call += (first ? "" : ", "), call += Text(args), first = false), ...);
        call += ')';
        Add(std::move(call));
    }

    static std::string Text(float value);
    static std::string Text(int value);
    static std::string Text(uint32_t value); // hexadecimal
    static std::string Text(bool value);
    static std::string Text(const String& value);  // in double quotes
    static std::string Text(const void* value);    // "null" or "handle"
    static std::string Text(const Vector2& value); // "(x, y)"

private:
    void Add(std::string call);
};
