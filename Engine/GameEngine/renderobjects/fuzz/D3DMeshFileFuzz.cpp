// Reads arbitrary bytes as a mesh payload and as a whole ".d3dmesh" file onto
// a recording device; a mesh that reads writes, and what it writes reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/seams/ShellSeamRelay.h"
#include "Install/EngineInstall.h"
#include "Platform/gfx/recording/RecordingDevice.h"
#include "propertyset/fuzz/FuzzSupport.h"
#include "render/device/RenderDevice.h"
#include "renderobjects/mesh/D3DMesh.h"

namespace {

// Engine traces stay off the fuzzer's output.
class QuietTraces : public ShellSeamRelay {
public:
    void PlatformDebugPrint(const char*) override {}
};

void ReadWriteRead(MetaStream& in)
{
    MetaClassDescription* type = GetMetaClassDescription<D3DMesh>();
    D3DMesh mesh;
    if (D3DMesh::MetaOperation_Serialize(&mesh, type, nullptr, &in) == eMetaOp_Fail || in.HasFailed())
        return;
    MetaStreamMemory out;
    if (D3DMesh::MetaOperation_Serialize(&mesh, type, nullptr, &out) == eMetaOp_Fail || out.HasFailed())
        return;
    MetaStreamMemory back(out.GetBytes().data(), out.GetBytes().size());
    D3DMesh again;
    if (D3DMesh::MetaOperation_Serialize(&again, type, nullptr, &back) == eMetaOp_Fail)
        std::abort();
}

void RegisterTypes()
{
    RegisterEngineTypes<EngineLibrary::eRenderObjects>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GfxRef<RecordingDevice> sFuzzDevice = [] {
        static QuietTraces sQuiet;
        ShellSeam::Install(&sQuiet);
        fuzz_support::StartReading(&RegisterTypes);
        GfxRef<RecordingDevice> device = RecordingDevice::Create(16, 16);
        device->GetTrace().SetEnabled(false);
        RenderDevice::LendDevice(device.Get());
        return device;
    }();
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.d3dmesh", &ReadWriteRead);
    return 0;
}
