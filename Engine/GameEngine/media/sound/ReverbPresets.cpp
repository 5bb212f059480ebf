/*
 * Keeps a fixed table of reverb environments and converts an entry into the parameters of an EFX
 * reverb. The compact rows hold only what differs between environments; FromRow adds the shared
 * values, and BuildTable expands all rows into full property sets at compile time. Get and GetName
 * read the two tables by the same index, so an environment's name and its values always come from
 * the same row. ToEfx and RoomLevel do plain arithmetic and keep no state.
 */
#include "media/sound/ReverbPresets.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

// One environment without the values all environments share. The rows below are filled by
// position, so the fields must stay in this order.
struct PresetRow {
    const char* mpName;
    // One less than the row's index: -1 for "Off" at index 0, 25 for "Psychotic" at index 26.
    int32_t mEnvironment;
    float mEnvSize;
    float mEnvDiffusion;
    // Levels are in millibels, hundredths of a decibel: -1000 is -10 dB.
    int32_t mRoom;
    int32_t mRoomHF;
    float mDecayTime;
    float mDecayHFRatio;
    int32_t mReflections;
    float mReflectionsDelay;
    int32_t mReverb;
    float mReverbDelay;
    float mEchoTime;
    float mEchoDepth;
    float mModulationTime;
    float mModulationDepth;
    // Diffusion and density are in percent here; ToEfx divides them by 100.
    float mDiffusion;
    float mDensity;
    // ToEfx tests only the bit 0x20: rows with 0x3f have it set, rows with 0x1f do not.
    uint32_t mFlags;
};

// clang-format off
constexpr PresetRow kRows[ReverbPresets::kCount] = {
    {"Off",              -1,  7.5f, 1.0f,  -10000, -10000, 1.0f,   1.0f,  -2602,  0.007f, 200,   0.011f, 0.25f,  0.0f,  0.25f, 0.0f,   0.0f,   0.0f, 0x33f},
    {"Generic",           0,  7.5f, 1.0f,  -1000,  -100,   1.49f,  0.83f, -2602,  0.007f, 200,   0.011f, 0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 100.0f, 0x3f},
    {"Padded Cell",       1,  1.4f, 1.0f,  -1000,  -6000,  0.17f,  0.1f,  -1204,  0.001f, 207,   0.002f, 0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 100.0f, 0x3f},
    {"Room",              2,  1.9f, 1.0f,  -1000,  -454,   0.4f,   0.83f, -1646,  0.002f, 53,    0.003f, 0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 100.0f, 0x3f},
    {"Bathroom",          3,  1.4f, 1.0f,  -1000,  -1200,  1.49f,  0.54f, -370,   0.007f, 1030,  0.011f, 0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 60.0f,  0x3f},
    {"Living Room",       4,  2.5f, 1.0f,  -1000,  -6000,  0.5f,   0.1f,  -1376,  0.003f, -1104, 0.004f, 0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 100.0f, 0x3f},
    {"Stone Room",        5,  11.6f, 1.0f, -1000,  -300,   2.31f,  0.64f, -711,   0.012f, 83,    0.017f, 0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 100.0f, 0x3f},
    {"Auditorium",        6,  21.6f, 1.0f, -1000,  -476,   4.32f,  0.59f, -789,   0.02f,  -289,  0.03f,  0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 100.0f, 0x3f},
    {"Concert Hall",      7,  19.6f, 1.0f, -1000,  -500,   3.92f,  0.7f,  -1230,  0.02f,  -2,    0.029f, 0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 100.0f, 0x3f},
    {"Cave",              8,  14.6f, 1.0f, -1000,  0,      2.91f,  1.3f,  -602,   0.015f, -302,  0.022f, 0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 100.0f, 0x1f},
    {"Arena",             9,  36.2f, 1.0f, -1000,  -698,   7.24f,  0.33f, -1166,  0.02f,  16,    0.03f,  0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 100.0f, 0x3f},
    {"Hangar",            10, 50.3f, 1.0f, -1000,  -1000,  10.05f, 0.23f, -602,   0.02f,  198,   0.03f,  0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 100.0f, 0x3f},
    {"Carpeted Hallway",  11, 1.9f, 1.0f,  -1000,  -4000,  0.3f,   0.1f,  -1831,  0.002f, -1630, 0.03f,  0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 100.0f, 0x3f},
    {"Hallway",           12, 1.8f, 1.0f,  -1000,  -300,   1.49f,  0.59f, -1219,  0.007f, 441,   0.011f, 0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 100.0f, 0x3f},
    {"Stone Corridor",    13, 13.5f, 1.0f, -1000,  -237,   2.7f,   0.79f, -1214,  0.013f, 395,   0.02f,  0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 100.0f, 0x3f},
    {"Alley",             14, 7.5f, 0.3f,  -1000,  -270,   1.49f,  0.86f, -1204,  0.007f, -4,    0.011f, 0.125f, 0.95f, 0.25f, 0.0f,   100.0f, 100.0f, 0x3f},
    {"Forest",            15, 38.0f, 0.3f, -1000,  -3300,  1.49f,  0.54f, -2560,  0.162f, -229,  0.088f, 0.125f, 1.0f,  0.25f, 0.0f,   79.0f,  100.0f, 0x3f},
    {"City",              16, 7.5f, 0.5f,  -1000,  -800,   1.49f,  0.67f, -2273,  0.007f, -1691, 0.011f, 0.25f,  0.0f,  0.25f, 0.0f,   50.0f,  100.0f, 0x3f},
    {"Mountains",         17, 100.0f, 0.27f, -1000, -2500, 1.49f,  0.21f, -2780,  0.3f,   -1434, 0.1f,   0.25f,  1.0f,  0.25f, 0.0f,   27.0f,  100.0f, 0x1f},
    {"Quarry",            18, 17.5f, 1.0f, -1000,  -1000,  1.49f,  0.83f, -10000, 0.061f, 500,   0.025f, 0.125f, 0.7f,  0.25f, 0.0f,   100.0f, 100.0f, 0x3f},
    {"Plain",             19, 42.5f, 0.21f, -1000, -2000,  1.49f,  0.5f,  -2466,  0.179f, -1926, 0.1f,   0.25f,  1.0f,  0.25f, 0.0f,   21.0f,  100.0f, 0x3f},
    {"Parking Lot",       20, 8.3f, 1.0f,  -1000,  0,      1.65f,  1.5f,  -1363,  0.008f, -1153, 0.012f, 0.25f,  0.0f,  0.25f, 0.0f,   100.0f, 100.0f, 0x1f},
    {"Sewer Pipe",        21, 1.7f, 0.8f,  -1000,  -1000,  2.81f,  0.14f, 429,    0.014f, 1023,  0.021f, 0.25f,  0.0f,  0.25f, 0.0f,   80.0f,  60.0f,  0x3f},
    {"Underwater",        22, 1.8f, 1.0f,  -1000,  -4000,  1.49f,  0.1f,  -449,   0.007f, 1700,  0.011f, 0.25f,  0.0f,  1.18f, 0.348f, 100.0f, 100.0f, 0x3f},
    {"Drugged",           23, 1.9f, 0.5f,  -1000,  0,      8.39f,  1.39f, -115,   0.002f, 985,   0.03f,  0.25f,  0.0f,  0.25f, 1.0f,   100.0f, 100.0f, 0x1f},
    {"Dizzy",             24, 1.8f, 0.6f,  -1000,  -400,   17.23f, 0.56f, -1713,  0.02f,  -613,  0.03f,  0.25f,  1.0f,  0.81f, 0.31f,  100.0f, 100.0f, 0x1f},
    {"Psychotic",         25, 1.0f, 0.5f,  -1000,  -151,   7.56f,  0.91f, -626,   0.02f,  774,   0.03f,  0.25f,  0.0f,  4.0f,  1.0f,   100.0f, 100.0f, 0x1f},
};
// clang-format on

// The fields every entry shares are set here, the others from its row.
constexpr SoundReverbProperties FromRow(const PresetRow& r)
{
    // Filled by position, so the order must match SoundReverbProperties exactly; swapping two
    // fields of the same type would still compile. The constants are the instance (0), the
    // low-frequency room level (0), the low-frequency decay ratio (1), both pan vectors (centred),
    // the air absorption (-5 mB), the high and low reference frequencies (5000 and 250) and the
    // room rolloff (0).
    return {0,
            r.mEnvironment,
            r.mEnvSize,
            r.mEnvDiffusion,
            r.mRoom,
            r.mRoomHF,
            0,
            r.mDecayTime,
            r.mDecayHFRatio,
            1.0f,
            r.mReflections,
            r.mReflectionsDelay,
            {0.0f, 0.0f, 0.0f},
            r.mReverb,
            r.mReverbDelay,
            {0.0f, 0.0f, 0.0f},
            r.mEchoTime,
            r.mEchoDepth,
            r.mModulationTime,
            r.mModulationDepth,
            -5.0f,
            5000.0f,
            250.0f,
            0.0f,
            r.mDiffusion,
            r.mDensity,
            r.mFlags};
}

// The index pack 0 to kCount - 1 turns into one FromRow call per row, which fills the array
// without a loop.
template <size_t... I>
constexpr auto BuildTable(std::index_sequence<I...>)
{
    return std::array<SoundReverbProperties, sizeof...(I)>{FromRow(kRows[I])...};
}

// Being constexpr, the table exists before any code runs, so other static initializers can read it
// too.
constexpr auto kTable = BuildTable(std::make_index_sequence<ReverbPresets::kCount>());

// A level in millibels as a linear amplitude: 0 gives 1, -2000 gives 0.1, and -1000 gives 10^-0.5,
// about 0.316. Positive levels give gains above 1.
float Gain(float millibels)
{
    return std::pow(10.0f, millibels / 2000.0f);
}

} // namespace

// An index outside 0 to 26, such as -1 or 27, gives entry 0, "Off". The reference is to static
// data and stays valid for the whole run.
const SoundReverbProperties& ReverbPresets::Get(int index)
{
    return kTable[size_t(IsValidIndex(index) ? index : 0)];
}

// Falls back to "Off" for a bad index just as Get does, so that the two agree.
const char* ReverbPresets::GetName(int index)
{
    return kRows[size_t(IsValidIndex(index) ? index : 0)].mpName;
}

// Instance, Environment, EnvSize and EnvDiffusion are not carried over; the other fields are
// converted or copied one by one.
AudioReverbEfx ReverbPresets::ToEfx(const SoundReverbProperties& p)
{
    AudioReverbEfx efx;
    efx.mDensity = p.Density / 100.0f;
    efx.mDiffusion = p.Diffusion / 100.0f;
    // -10000 mB is silence in the original; 10^-5 is as good as nothing.
    efx.mGain = p.Room <= -10000 ? 0.0f : Gain(float(p.Room));
    // The presets hold 0 for RoomLF, which becomes a gain of 1: no cut at the low end.
    efx.mGainHF = Gain(float(p.RoomHF));
    efx.mGainLF = Gain(float(p.RoomLF));
    efx.mDecayTime = p.DecayTime;
    efx.mDecayHFRatio = p.DecayHFRatio;
    efx.mDecayLFRatio = p.DecayLFRatio;
    // Only the room level has a cut-off to exact zero. The -10000 of "Quarry" becomes 0.00001
    // here.
    efx.mReflectionsGain = Gain(float(p.Reflections));
    efx.mReflectionsDelay = p.ReflectionsDelay;
    efx.mLateReverbGain = Gain(float(p.Reverb));
    efx.mLateReverbDelay = p.ReverbDelay;
    for (int i = 0; i < 3; ++i) {
        efx.mReflectionsPan[i] = p.ReflectionsPan[i];
        efx.mLateReverbPan[i] = p.ReverbPan[i];
    }
    efx.mEchoTime = p.EchoTime;
    efx.mEchoDepth = p.EchoDepth;
    efx.mModulationTime = p.ModulationTime;
    efx.mModulationDepth = p.ModulationDepth;
    // The shared -5 mB becomes 10^-0.0025, about 0.994.
    efx.mAirAbsorptionGainHF = Gain(p.AirAbsorptionHF);
    efx.mHFReference = p.HFReference;
    efx.mLFReference = p.LFReference;
    efx.mRoomRolloffFactor = p.RoomRolloffFactor;
    // True for "Generic" (0x3f), false for "Cave" (0x1f).
    efx.mbDecayHFLimit = (p.Flags & kDecayHFLimitFlag) != 0;
    // Clamped comes last, so that it sees the converted gains and not the millibels.
    return efx.Clamped();
}

// A scale of 1 gives 0 and a scale of 0.25 gives -7500. Sound::ApplyReverb works out the same
// formula itself, so a change here has to be made there too.
int ReverbPresets::RoomLevel(float scale, bool enabled)
{
    const float s = enabled ? scale : 0.0f;
    return int((1.0f - s) * -10000.0f);
}
