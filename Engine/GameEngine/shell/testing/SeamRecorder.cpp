/*
 * Turns call arguments into stable text and appends finished lines to the log. Note in the header
 * builds a line from the Text overloads and passes it to Add, which also runs the test's hook.
 */
#include "shell/testing/SeamRecorder.h"

#include <charconv>
#include <cstdio>

std::string SeamRecorder::Text(float value)
{
    // to_chars writes the shortest text that reads back as the same float, so 0.1f gives "0.1" and
    // 6.0f gives "6". No terminator is written, hence the end pointer below.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string SeamRecorder::Text(int value)
{
    return std::to_string(value);
}

std::string SeamRecorder::Text(uint32_t value)
{
    // The longest text, "0xFFFFFFFF", takes 11 bytes with its terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "0x%X", value);
    return buffer;
}

std::string SeamRecorder::Text(bool value)
{
    return value ? "true" : "false";
}

std::string SeamRecorder::Text(const String& value)
{
    return "\"" + value.ToStdString() + "\"";
}

std::string SeamRecorder::Text(const void* value)
{
    return value ? "handle" : "null";
}

std::string SeamRecorder::Text(const Vector2& value)
{
    return "(" + Text(value.x) + ", " + Text(value.y) + ")";
}

void SeamRecorder::Add(std::string call)
{
    if (mOnCall) {
        // Logged before the hook runs, so calls the hook makes come after this one. The hook gets
        // the local string, not the element, because further logging may reallocate mCalls.
        mCalls.push_back(call);
        mOnCall(call); // it may log more calls
    } else {
        mCalls.push_back(std::move(call));
    }
}
