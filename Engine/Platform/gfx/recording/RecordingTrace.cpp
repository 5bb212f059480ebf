/*
 * Stores recorded calls in order and builds their text. A RecordedCallText starts with the name
 * and an open parenthesis, each argument method calls Separate before appending its value, and
 * Finish closes the text and gives it up. RecordingTrace then keeps such text beside its kind, for
 * filtering and counting.
 */
#include "Platform/gfx/recording/RecordingTrace.h"

#include <charconv>

#include "Platform/gfx/GfxResult.h"

void RecordingTrace::Add(RecordedCallKind kind, std::string text)
{
    // While switched off new calls are dropped, but those already stored remain.
    if (mbEnabled)
        mCalls.push_back({kind, std::move(text)});
}

std::vector<std::string> RecordingTrace::GetLines() const
{
    std::vector<std::string> lines;
    lines.reserve(mCalls.size());
    for (const RecordedCall& call : mCalls)
        lines.push_back(call.mText);
    return lines;
}

std::vector<std::string> RecordingTrace::GetLines(RecordedCallKind kind) const
{
    std::vector<std::string> lines;
    for (const RecordedCall& call : mCalls)
        if (call.mKind == kind)
            lines.push_back(call.mText);
    return lines;
}

std::vector<std::string> RecordingTrace::TakeLines()
{
    std::vector<std::string> lines = GetLines();
    mCalls.clear();
    return lines;
}

int RecordingTrace::Count(RecordedCallKind kind) const
{
    int count = 0;
    for (const RecordedCall& call : mCalls)
        count += call.mKind == kind;
    return count;
}

RecordedCallText::RecordedCallText(std::string_view name) : mText(name)
{
    mText += '(';
}

void RecordedCallText::Separate()
{
    if (!mbFirst)
        mText += ", ";
    mbFirst = false;
}

RecordedCallText& RecordedCallText::Arg(std::string_view text)
{
    Separate();
    mText += text;
    return *this;
}

template <class T>
void RecordedCallText::AppendNumber(T value)
{
    // An int64_t takes at most 20 characters and a shortest-form float fewer, so 32 are enough and
    // the error value needs no check.
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    mText.append(buffer, end);
}

RecordedCallText& RecordedCallText::Arg(int64_t value)
{
    Separate();
    AppendNumber(value);
    return *this;
}

RecordedCallText& RecordedCallText::Float(float value)
{
    Separate();
    AppendNumber(value);
    return *this;
}

RecordedCallText& RecordedCallText::Hex(uint32_t value)
{
    Separate();
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char buffer[10] = {'0', 'x'};
    // Highest digit first, with shifts of 28, 24 and so on down to 0, so leading zeros are kept.
    for (int i = 0; i < 8; ++i)
        buffer[2 + i] = kDigits[(value >> (28 - 4 * i)) & 0xF];
    // The buffer has no terminating zero, so its length is passed.
    mText.append(buffer, sizeof(buffer));
    return *this;
}

RecordedCallText& RecordedCallText::Floats(const float* values, uint32_t count)
{
    Separate();
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0)
            mText += ' ';
        AppendNumber(values[i]);
    }
    return *this;
}

std::string RecordedCallText::Finish(int32_t result)
{
    mText += ')';
    if (result != eResultOk) {
        mText += " -> ";
        mText += GfxResultName(GfxResult(result));
    }
    // A member is not moved on return by itself. The text is gone afterwards, so Finish must be
    // the last call on the object.
    return std::move(mText);
}
