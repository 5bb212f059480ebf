// Reads a keyframed curve of one of the sampled value types from arbitrary
// bytes, through the direct path or the member-wise default, then samples it.
// Input: a type byte, a path byte (bit 0: direct), then the stored curve.
#include <cstddef>
#include <cstdint>

#include "animvalues/ComputedValue.h"
#include "animvalues/keyframes/KeyframedValue.h"
#include "animvalues/PhonemeKey.h"
#include "Install/EngineInstall.h"
#include "meta/MathTypeDescriptions.h"
#include "meta/MetaStreamMemory.h"
#include "meta/SerializedVersionInfo.h"

namespace {

template <class T>
void ReadAndSample(const uint8_t* data, size_t size, bool direct)
{
    MetaClassDescription* type = GetMetaClassDescription<KeyframedValue<T>>();
    MetaStreamMemory stream(data, size);
    if (direct)
        stream.AddVersionInfo(MetaClassDescription::GetSerializedVersionInfo(type));
    KeyframedValue<T> curve;
    PerformMetaOperation(&curve, type, nullptr, eMetaOpSerialize, nullptr, &stream);

    // Whatever was read samples without harm, in and beyond its range.
    ComputedValue<T> out;
    const float contribution = 0.5f;
    const float times[] = {-1.0f, curve.GetMinTime(), 0.5f, curve.GetMaxTime(), 1e9f};
    for (float time : times)
        curve.ComputeValue(&out, time, &contribution);
    curve.UpdateRecipTimes();
    for (float time : times)
        curve.ComputeValue(&out, time, &contribution);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static EngineInstallWithTypes<EngineLibrary::eMeta> sEngine;
    if (size < 2 || size > (1u << 20))
        return 0;
    const bool direct = (data[1] & 1) != 0;
    switch (data[0] % 7) {
    case 0: ReadAndSample<float>(data + 2, size - 2, direct); break;
    case 1: ReadAndSample<bool>(data + 2, size - 2, direct); break;
    case 2: ReadAndSample<int>(data + 2, size - 2, direct); break;
    case 3: ReadAndSample<Vector3>(data + 2, size - 2, direct); break;
    case 4: ReadAndSample<Quaternion>(data + 2, size - 2, direct); break;
    case 5: ReadAndSample<Transform>(data + 2, size - 2, direct); break;
    default: ReadAndSample<PhonemeKey>(data + 2, size - 2, direct); break;
    }
    return 0;
}
