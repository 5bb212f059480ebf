#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a recorded call did, so tests can pick the calls they care about.
enum RecordedCallKind : uint8_t {
    eCallCreate,    // a resource made
    eCallState,     // render, sampler, texture-stage state, transform
    eCallConstants, // shader constant uploads
    eCallBinding,   // shaders, declarations, streams, indices, textures
    eCallTarget,    // render targets, depth buffers, surface copies
    eCallViewport,  // viewport and scissor rectangle
    eCallClear,
    eCallDraw,
    eCallScene,   // scene brackets, vertex processing, evictions
    eCallPresent, // Present and TestCooperativeLevel
    eCallReset,
};

struct RecordedCall {
    RecordedCallKind mKind;
    std::string mText; // "SetRenderState(ZEnable, 1)"; a failed call ends "-> <result>"
};

// The calls a RecordingDevice received, in order. Switched off, it keeps
// nothing and the device formats no text (benchmarks).
class RecordingTrace {
public:
    bool IsEnabled() const { return mbEnabled; }
    void SetEnabled(bool enabled) { mbEnabled = enabled; }

    void Add(RecordedCallKind kind, std::string text);
    void Clear() { mCalls.clear(); }

    const std::vector<RecordedCall>& GetCalls() const { return mCalls; }
    // The texts, optionally only those of one kind.
    std::vector<std::string> GetLines() const;
    std::vector<std::string> GetLines(RecordedCallKind kind) const;
    // The texts, and the trace emptied.
    std::vector<std::string> TakeLines();
    int Count(RecordedCallKind kind) const;

private:
    bool mbEnabled = true;
    std::vector<RecordedCall> mCalls;
};

// Builds one call's text: RecordedCallText("Draw").Arg(4).Arg("x") gives "Draw(4, x)".
// Numbers are written locale-free; floats in their shortest exact form.
class RecordedCallText {
public:
    explicit RecordedCallText(std::string_view name);

    RecordedCallText& Arg(std::string_view text);
    RecordedCallText& Arg(int64_t value);
    RecordedCallText& Arg(uint32_t value) { return Arg(int64_t(value)); }
    RecordedCallText& Arg(int32_t value) { return Arg(int64_t(value)); }
    RecordedCallText& Float(float value);
    RecordedCallText& Hex(uint32_t value); // 0x00FF7F00
    // Several floats as one argument: "1 0 0 1".
    RecordedCallText& Floats(const float* values, uint32_t count);

    // The closed text; `result` other than ok is appended as "-> Name".
    std::string Finish(int32_t result = 0);

private:
    void Separate();
    template <class T>
    void AppendNumber(T value);

    std::string mText;
    bool mbFirst = true;
};
