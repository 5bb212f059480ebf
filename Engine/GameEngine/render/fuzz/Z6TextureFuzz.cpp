// Reads arbitrary bytes as a texture file (meta stream header, members, image
// section, blocks and nested textures) onto a recording device, then writes
// what was read and reads that back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/seams/ShellSeamRelay.h"
#include "core/thread/Thread.h"
#include "filesys/FileMemory.h"
#include "Install/EngineInstall.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "render/device/RenderDevice.h"
#include "render/textures/Z6Texture.h"

namespace {

// Engine traces stay off the fuzzer's output.
class QuietTraces : public ShellSeamRelay {
public:
    void PlatformDebugPrint(const char*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The lambda runs for the first input only, and later inputs reuse its setup. The quiet relay
    // is installed first so that the steps after it already print nothing. Device and relay are
    // static because the engine holds on to their addresses between inputs.
    static GfxRef<RecordingDevice> sFuzzDevice = [] {
        static QuietTraces sQuiet;
        ShellSeam::Install(&sQuiet);
        Thread::RecordMainThread();
        RegisterEngineTypes<EngineLibrary::eMeta>();
        GfxRef<RecordingDevice> device = RecordingDevice::Create(16, 16);
        device->GetTrace().SetEnabled(false);
        RenderDevice::LendDevice(device.Get());
        return device;
    }();
    MetaClassDescription* type = GetMetaClassDescription<Z6Texture>();
    FileMemory file;
    file.Write(data, int(size));
    // Back to the start, so the stream opens on the first byte written.
    file.Seek(0, 0);
    MetaStream stream;
    if (!stream.Open(&file, MetaStream::eMetaStream_Read))
        return 0;
    Z6Texture texture;
    // Failure can show in the operation's result or only in the stream's flag, so both are
    // checked. The stream is closed before the result is acted on, which covers both outcomes.
    const bool read = PerformMetaOperation(&texture, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize,
                                           &stream) != eMetaOp_Fail &&
                      !stream.HasFailed();
    stream.Close();
    if (!read)
        return 0;
    MetaStreamMemory out;
    if (Z6Texture::MetaOperation_Serialize(&texture, type, nullptr, &out) == eMetaOp_Fail || out.HasFailed())
        return 0;
    MetaStreamMemory back(out.GetBytes().data(), out.GetBytes().size());
    Z6Texture again;
    // Arbitrary input may be refused, but bytes the engine has just written must read back.
    // Aborting makes the fuzzer report the input as a crash. Only the success of the read is
    // tested, not whether the two textures are equal.
    if (Z6Texture::MetaOperation_Serialize(&again, type, nullptr, &back) == eMetaOp_Fail)
        std::abort();
    return 0;
}
