#pragma once

#include "core/object/FunctionBase.h"

class ConsoleBase;

// A console listener that writes every completed line to stdout as
// "[channel] text" ("[] text" for a line without a channel). The console
// owns it once added and deletes it with itself.
class TranscriptPrinter : public FunctionBase {
public:
    static void AddTo(ConsoleBase& console);
    // From then on only lines on "ScriptOutput" and "ScriptError" are written.
    static void SetScriptChannelsOnly(bool only) { sbScriptChannelsOnly = only; }

    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription* type) override;

private:
    static inline bool sbScriptChannelsOnly = false;
};

// A line of the runner's own, in the transcript's form, on channel "scripttest".
void PrintRunnerLine(const char* text);
