#pragma once

#include <string>

#include "core/object/FunctionBase.h"

class ConsoleBase;

// A console listener that writes the lines on "ScriptOutput" and
// "ScriptError" to stdout as "[channel] text", and while engine channels are
// asked for every other completed line too ("[] text" for a line without a
// channel). The console owns it once added and deletes it with itself.
class TranscriptPrinter : public FunctionBase {
public:
    static void AddTo(ConsoleBase& console);
    // Whether lines of the engine's own channels are written too.
    static void SetEngineChannels(bool engine) { sbEngineChannels = engine; }
    // The run's temporary folder, written as "<run>" in every line (in its
    // system form and in the engine's, with backslashes), so that lines that
    // name it read the same in every run.
    static void SetRunFolder(const std::string& folder);

    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription* type) override;

private:
    static inline bool sbEngineChannels = false;
    static inline std::string sRunFolder;
    static inline std::string sRunFolderEngineForm;
};

// A line of the runner's own, in the transcript's form, on channel "scripttest".
void PrintRunnerLine(const char* text);
