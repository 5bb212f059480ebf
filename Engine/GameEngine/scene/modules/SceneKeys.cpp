/*
 * Ties each scene property key to a value type and to a small function that applies such a value
 * to a scene. A caller walks the table through GetTable and GetCount, asks Accepts whether a
 * value's description fits the entry, and only then calls mpApply, because the apply functions
 * cast the raw address unchecked. An entry stores straight into the scene or its look, compares
 * first and marks render objects dirty, calls a Scene setter, or writes the audio settings shared
 * by the process.
 */
#include "scene/modules/SceneKeys.h"

#include "core/math/Color.h"
#include "core/text/String.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MathTypeDescriptions.h"
#include "resource/HandleBase.h"
#include "scene/modules/SceneAudioSettings.h"
#include "scene/Scene.h"
#include "shell/seams/NavigationSeam.h"
#include "shell/seams/SoundSeam.h"

namespace {

// Render-object change bits; the render objects give them their meaning.
constexpr uint32_t kBit1 = 1;
// The bits are combined with |, so a key that concerns both groups passes 1 | 4 = 5 in one call.
constexpr uint32_t kBit4 = 4;

// Reads the value at an address as a T, with no type check and no null test. The caller must have
// matched the type through SceneKey::Accepts first, and the reference is good only as long as the
// value behind it.
template <class T>
const T& As(const void* value)
{
    return *static_cast<const T*>(value);
}

// Stores a new value and marks the render objects; the current value does nothing.
template <class T>
void Change(Scene& scene, T& field, const void* value, uint32_t bits)
{
    // T is deduced from the field, so the field's own type decides how the bytes are read. It must
    // agree with the type named in the same table entry, or the cast reads the value as something
    // else.
    const T& next = As<T>(value);
    // The comparison is exact: 0.5 over 0.5 returns here and leaves no mark, 0.6 over 0.5 goes on.
    // The first run of the callbacks at binding comes through here too, so a setting that equals
    // the field's starting value marks nothing.
    if (field == next)
        return;
    // Stored before the mark is made, so whatever reads the field because of the mark finds the
    // new value.
    field = next;
    scene.MarkRenderObjectsDirty(bits);
}

// Takes a level of zero or more and otherwise leaves the earlier one standing: -1 over 0.8 keeps
// 0.8. There is no upper limit, so 1.5 is stored as it comes.
void SetLevel(float& level, const void* value)
{
    const float next = As<float>(value);
    // Asking for next >= 0 also turns away NaN, which fails every ordered comparison; a test that
    // returned on next < 0 would let it through.
    if (next >= 0.0f)
        level = next;
}

// The audio entries leave their scene parameter unnamed because they write here instead. The level
// they replace is not kept, so there is nothing to go back to when a scene ends.
SceneAudioSettings& Audio()
{
    return SceneAudioSettings::Get();
}

// The description is asked for at each call instead of being stored in the table, so the table can
// be built before the library that owns the type is installed. Until then the result is null and
// Accepts refuses every value for the entry.
MetaClassDescription* WalkBoxesHandleType()
{
    return NavigationSeam::Get().GetWalkBoxesHandleDescription();
}

// Looked up late for the same reason as the walk boxes type.
MetaClassDescription* ReverbPresetType()
{
    return SoundSeam::Get().GetSoundReverbPresetDescription();
}

// clang-format off
const SceneKey kSceneKeys[] = {
    {"Ambient Color", &GetMetaClassDescription<Color>, [](Scene& s, const void* v) { Change(s, s.mAmbientColor, v, kBit4); }},
    {"Shadow Color", &GetMetaClassDescription<Color>, [](Scene& s, const void* v) { Change(s, s.mShadowColor, v, kBit1); }},
    {"Active Camera", &GetMetaClassDescription<String>, [](Scene& s, const void* v) { s.SetActiveCameraByName(As<String>(v)); }},
    {"Walk Boxes", &WalkBoxesHandleType, [](Scene& s, const void* v) { s.SetWalkBoxes(As<HandleBase>(v)); }},
    {"Scene Render Priority", &GetMetaClassDescription<int32_t>, [](Scene& s, const void* v) { s.SetRenderPriority(As<int32_t>(v)); }},
    {"Exclude From Save Games", &GetMetaClassDescription<bool>, [](Scene& s, const void* v) { s.SetExcludeFromSaveGames(As<bool>(v)); }},
    {"Scene Time Scale", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.SetTimeScale(As<float>(v)); }},
    {"Scene Input Enabled", &GetMetaClassDescription<bool>, [](Scene& s, const void* v) { s.mbInputEnabled = As<bool>(v); }},
    {"Scene Audio: Master", &GetMetaClassDescription<float>, [](Scene&, const void* v) { SetLevel(Audio().mMaster, v); }},
    {"Scene Audio: Voice", &GetMetaClassDescription<float>, [](Scene&, const void* v) { SetLevel(Audio().mVoice, v); }},
    {"Scene Audio: SFX", &GetMetaClassDescription<float>, [](Scene&, const void* v) { SetLevel(Audio().mSFX, v); }},
    {"Scene Audio: Music", &GetMetaClassDescription<float>, [](Scene&, const void* v) { SetLevel(Audio().mMusic, v); }},
    {"Scene Audio: Ambient", &GetMetaClassDescription<float>, [](Scene&, const void* v) { SetLevel(Audio().mAmbient, v); }},
    {"Scene Audio Reverb", &ReverbPresetType, [](Scene&, const void* v) {
        // A negative preset is ignored and the current one stays, while 0 is taken. The value is
        // read as an int32_t although its description comes from the seam, so the preset type has
        // to keep that size and layout.
        if (As<int32_t>(v) >= 0)
            Audio().mReverbPreset = As<int32_t>(v);
    }},
    {"Scene Audio Reverb Scale", &GetMetaClassDescription<float>, [](Scene&, const void* v) { SetLevel(Audio().mReverbScale, v); }},
    {"Scene Preloadable", &GetMetaClassDescription<bool>, [](Scene& s, const void* v) { s.mbPreloadable = As<bool>(v); }},
    {"After Effects Enabled", &GetMetaClassDescription<bool>, [](Scene& s, const void* v) { s.mLook.mbAfterEffectEnabled = As<bool>(v); }},
    {"Glow Clear Color", &GetMetaClassDescription<Color>, [](Scene& s, const void* v) { s.mLook.mGlowClearColor = As<Color>(v); }},
    {"2D Shadow Enabled", &GetMetaClassDescription<bool>, [](Scene& s, const void* v) { s.mLook.mb2DShadowEnabled = As<bool>(v); }},
    {"2D Shadow Size", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.m2DShadowSize = As<float>(v); }},
    {"2D Shadow Background Intensity", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.m2DShadowBIntensity = As<float>(v); }},
    {"2D Shadow Contour Intensity", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.m2DShadowCIntensity = As<float>(v); }},
    {"2D Shadow Min Z", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.m2DShadowZMin = As<float>(v); }},
    {"2D Shadow Max Z", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.m2DShadowZMax = As<float>(v); }},
    {"FX Color Enabled", &GetMetaClassDescription<bool>, [](Scene& s, const void* v) { Change(s, s.mLook.mFXColorActive, v, kBit1); }},
    {"FX Color Tint", &GetMetaClassDescription<Color>, [](Scene& s, const void* v) { Change(s, s.mLook.mFXColor, v, kBit1); }},
    {"FX Color Opacity", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { Change(s, s.mLook.mFXColorOpacity, v, kBit1); }},
    {"FX Levels Enabled", &GetMetaClassDescription<bool>, [](Scene& s, const void* v) { s.mLook.mFXLevelsActive = As<bool>(v); }},
    {"FX Levels Black Point", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.mFXLevelsBlack = As<float>(v); }},
    {"FX Levels White Point", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.mFXLevelsWhite = As<float>(v); }},
    {"FX Levels Intensity", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.mFXLevelsIntensity = As<float>(v); }},
    {"FX Levels Saturation R", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.mFXLevelsSaturationR = As<float>(v); }},
    {"FX Levels Saturation G", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.mFXLevelsSaturationG = As<float>(v); }},
    {"FX Levels Saturation B", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.mFXLevelsSaturationB = As<float>(v); }},
    {"FX Levels Saturation RGB", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.mFXLevelsSaturationRGB = As<float>(v); }},
    {"FX Ambient Occlusion Enabled", &GetMetaClassDescription<bool>, [](Scene& s, const void* v) {
        // Switching the effect marks both groups, 1 | 4 = 5. Its intensity, falloff and lightmap
        // keys mark bit 1 alone, and its radius is stored without any mark.
        Change(s, s.mLook.mbFXAmbientOcclusionEnabled, v, kBit1 | kBit4);
    }},
    {"FX Ambient Occlusion Intensity", &GetMetaClassDescription<float>, [](Scene& s, const void* v) {
        // Stored and marked whether or not the effect is switched on, so the order in which the
        // keys arrive does not matter.
        Change(s, s.mLook.mFXAmbientOcclusionIntensity, v, kBit1);
    }},
    {"FX Ambient Occlusion Falloff", &GetMetaClassDescription<float>, [](Scene& s, const void* v) {
        Change(s, s.mLook.mFXAmbientOcclusionFalloff, v, kBit1);
    }},
    {"FX Ambient Occlusion Radius", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.mFXAmbientOcclusionRadius = As<float>(v); }},
    {"FX Ambient Occlusion Lightmap", &GetMetaClassDescription<float>, [](Scene& s, const void* v) {
        Change(s, s.mLook.mFXAmbientOcclusionLightmap, v, kBit1);
    }},
    {"Fog Enabled", &GetMetaClassDescription<bool>, [](Scene& s, const void* v) { Change(s, s.mLook.mbFogEnabled, v, kBit1); }},
    {"Fog Color", &GetMetaClassDescription<Color>, [](Scene& s, const void* v) { Change(s, s.mLook.mFogColor, v, kBit1); }},
    {"Fog Near Plane", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { Change(s, s.mLook.mFogNearPlane, v, kBit1); }},
    {"Fog Far Plane", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { Change(s, s.mLook.mFogFarPlane, v, kBit1); }},
    {"FX Cartoon Enabled", &GetMetaClassDescription<bool>, [](Scene& s, const void* v) { s.mLook.mbFXCartoonEnabled = As<bool>(v); }},
    {"FX Cartoon Size", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.mFXCartoonSize = As<float>(v); }},
    {"FX Cartoon Color Size", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.mFXCartoonColorSize = As<float>(v); }},
    {"Frame Buffer Scale Override", &GetMetaClassDescription<bool>, [](Scene& s, const void* v) { s.mLook.mbFrameBufferScaleOverride = As<bool>(v); }},
    {"Frame Buffer Scale Factor", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { s.mLook.mFrameBufferScaleFactor = As<float>(v); }},
    {"Specular Multiplier Enabled", &GetMetaClassDescription<bool>, [](Scene& s, const void* v) {
        Change(s, s.mLook.mbSpecularMultiplierEnabled, v, kBit4);
    }},
    {"Specular Color Multiplier", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { Change(s, s.mLook.mSpecularColorMultiplier, v, kBit4); }},
    {"Specular Intensity Multiplier", &GetMetaClassDescription<float>, [](Scene& s, const void* v) {
        Change(s, s.mLook.mSpecularIntensityMultiplier, v, kBit4);
    }},
    {"Specular Exponent Multiplier", &GetMetaClassDescription<float>, [](Scene& s, const void* v) {
        // Bit 1 here, where the other three specular keys mark bit 4.
        Change(s, s.mLook.mSpecularExponentMultiplier, v, kBit1);
    }},
    {"HDR lightmaps Enabled", &GetMetaClassDescription<bool>, [](Scene& s, const void* v) { Change(s, s.mLook.mbHDRLightmapsEnabled, v, kBit4); }},
    {"HDR lightmaps Intensity", &GetMetaClassDescription<float>, [](Scene& s, const void* v) { Change(s, s.mLook.mHDRLightmapsIntensity, v, kBit4); }},
    {"Sorted Alpha Enable", &GetMetaClassDescription<bool>, [](Scene& s, const void* v) { s.mLook.mbSortedAlphaEnabled = As<bool>(v); }},
};
// clang-format on

} // namespace

// Compares description pointers, so only the exact type passes and nothing is converted: an
// int32_t offered to a float key is refused. The null test matters when mpGetType itself returns
// null, since null == null would otherwise let an undescribed value reach the unchecked cast.
bool SceneKey::Accepts(const MetaClassDescription* type) const
{
    return type && type == mpGetType();
}

// The table has static storage, so the pointer and references to its entries stay valid while the
// program runs; SceneKeyCallback holds such a reference.
const SceneKey* SceneKeys::GetTable()
{
    return kSceneKeys;
}

// Taken from the array itself, so a new entry is counted without any other change.
int SceneKeys::GetCount()
{
    return static_cast<int>(sizeof(kSceneKeys) / sizeof(kSceneKeys[0]));
}
