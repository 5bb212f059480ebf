// Reads arbitrary bytes as an effect binary's payload and as a whole ".z6fxb"
// file, asks for the effect of every variant read and writes the binary back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/thread/Thread.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/fuzz/EffectBinaryExercise.h"

namespace {

void ReadAndUse(MetaStream& in)
{
    Z6EffectBinary binary;
    if (!binary.Serialize(in))
        return;
    ExerciseEffectBinary(binary);
    MetaStreamMemory out;
    binary.Serialize(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        Thread::RecordMainThread();
        RegisterEngineTypes<EngineLibrary::eMeta>();
        GetMetaClassDescription<Z6EffectBinary>();
        return true;
    }();
    (void)started;
    ExerciseDevice device;
    {
        MetaStreamMemory in(data, size);
        ReadAndUse(in);
    }
    std::vector<unsigned char> bytes(data, data + size);
    FileInterface_MemBuffer file;
    file.SetBuffer(bytes.data(), int(bytes.size()), 0, false);
    file.SetName("fuzz.z6fxb");
    MetaStream stream;
    if (stream.Open(&file, MetaStream::eMetaStream_Read)) {
        ReadAndUse(stream);
        stream.Close();
    }
    return 0;
}
