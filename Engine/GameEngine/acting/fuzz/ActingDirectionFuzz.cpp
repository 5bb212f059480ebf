// Parses arbitrary bytes as an acting direction for the keeper of the
// direction stage (acting/tests/DirectionStage.h): whole, which refuses what
// is longer than a direction may be, and cut to that length; reads every
// value back through the getters and puts the command in a sequence whose
// stops are resolved.
#include <cstddef>
#include <cstdint>

#include "acting/directions/ActingCommandSequence.h"
#include "acting/tests/DirectionStage.h"
#include "core/thread/Thread.h"
#include "Install/EngineInstall.h"

namespace {

// Made by the first input and kept for the process.
acting_test::DirectionStage* sStage = nullptr;

void ParseAndUse(const String& text, ActingCommandSequence& sequence)
{
    ActingCommandSequence::Context context;
    context.Parse(text, "Keeper");
    for (const auto& [key, value] : context.mParams) {
        float f = 0.0f;
        int32_t i = 0;
        uint32_t u = 0;
        context.GetFloatParam(key, f);
        context.GetIntParam(key, i);
        context.GetUIntParam(key, u);
    }
    context.mPosition = float(sequence.GetSize() % 3) / 2.0f;
    sequence.Insert(context);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!sStage) {
        Thread::RecordMainThread();
        RegisterEngineTypes<EngineLibrary::eActing>();
        sStage = new acting_test::DirectionStage;
    }
    const String text(reinterpret_cast<const char*>(data), size);
    ActingCommandSequence sequence;
    ParseAndUse(text, sequence);
    ParseAndUse(text.substr(0, size_t(ActingCommand::kMaxDirectionLength)), sequence);
    ParseAndUse("angry", sequence);
    ParseAndUse("stop", sequence);
    sequence.ResolveStopTargets();
    return 0;
}
