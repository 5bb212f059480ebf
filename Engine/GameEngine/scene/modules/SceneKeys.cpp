#include "scene/modules/SceneKeys.h"

#include <cstring>

#include "core/math/Color.h"
#include "core/text/String.h"
#include "resource/HandleBase.h"
#include "scene/modules/SceneAudioSettings.h"
#include "scene/Scene.h"

namespace {

// Render-object change bits; the render objects give them their meaning.
constexpr uint32_t kBit1 = 1;
constexpr uint32_t kBit4 = 4;

template <class T>
const T& As(const void* value)
{
    return *static_cast<const T*>(value);
}

// Stores a new value and marks the render objects; the current value does nothing.
template <class T>
void Change(Scene& scene, T& field, const void* value, uint32_t bits)
{
    const T& next = As<T>(value);
    if (field == next)
        return;
    field = next;
    scene.MarkRenderObjectsDirty(bits);
}

void SetLevel(float& level, const void* value)
{
    const float next = As<float>(value);
    if (next >= 0.0f)
        level = next;
}

SceneAudioSettings& Audio()
{
    return SceneAudioSettings::Get();
}

// clang-format off
const SceneKey kSceneKeys[] = {
    {"Ambient Color", "Color", [](Scene& s, const void* v) { Change(s, s.mAmbientColor, v, kBit4); }},
    {"Shadow Color", "Color", [](Scene& s, const void* v) { Change(s, s.mShadowColor, v, kBit1); }},
    {"Active Camera", "String", [](Scene& s, const void* v) { s.SetActiveCameraByName(As<String>(v)); }},
    {"Walk Boxes", "Handle<WalkBoxes>", [](Scene& s, const void* v) { s.SetWalkBoxes(As<HandleBase>(v)); }},
    {"Scene Render Priority", "int", [](Scene& s, const void* v) { s.SetRenderPriority(As<int32_t>(v)); }},
    {"Exclude From Save Games", "bool", [](Scene& s, const void* v) { s.SetExcludeFromSaveGames(As<bool>(v)); }},
    {"Scene Time Scale", "float", [](Scene& s, const void* v) { s.SetTimeScale(As<float>(v)); }},
    {"Scene Input Enabled", "bool", [](Scene& s, const void* v) { s.mbInputEnabled = As<bool>(v); }},
    {"Scene Audio: Master", "float", [](Scene&, const void* v) { SetLevel(Audio().mMaster, v); }},
    {"Scene Audio: Voice", "float", [](Scene&, const void* v) { SetLevel(Audio().mVoice, v); }},
    {"Scene Audio: SFX", "float", [](Scene&, const void* v) { SetLevel(Audio().mSFX, v); }},
    {"Scene Audio: Music", "float", [](Scene&, const void* v) { SetLevel(Audio().mMusic, v); }},
    {"Scene Audio: Ambient", "float", [](Scene&, const void* v) { SetLevel(Audio().mAmbient, v); }},
    {"Scene Audio Reverb", "SoundReverbPreset", [](Scene&, const void* v) {
        if (As<int32_t>(v) >= 0)
            Audio().mReverbPreset = As<int32_t>(v);
    }},
    {"Scene Audio Reverb Scale", "float", [](Scene&, const void* v) { SetLevel(Audio().mReverbScale, v); }},
    {"Scene Preloadable", "bool", [](Scene& s, const void* v) { s.mbPreloadable = As<bool>(v); }},
    {"After Effects Enabled", "bool", [](Scene& s, const void* v) { s.mbAfterEffectEnabled = As<bool>(v); }},
    {"Glow Clear Color", "Color", [](Scene& s, const void* v) { s.mGlowClearColor = As<Color>(v); }},
    {"2D Shadow Enabled", "bool", [](Scene& s, const void* v) { s.mb2DShadowEnabled = As<bool>(v); }},
    {"2D Shadow Size", "float", [](Scene& s, const void* v) { s.m2DShadowSize = As<float>(v); }},
    {"2D Shadow Background Intensity", "float", [](Scene& s, const void* v) { s.m2DShadowBIntensity = As<float>(v); }},
    {"2D Shadow Contour Intensity", "float", [](Scene& s, const void* v) { s.m2DShadowCIntensity = As<float>(v); }},
    {"2D Shadow Min Z", "float", [](Scene& s, const void* v) { s.m2DShadowZMin = As<float>(v); }},
    {"2D Shadow Max Z", "float", [](Scene& s, const void* v) { s.m2DShadowZMax = As<float>(v); }},
    {"FX Color Enabled", "bool", [](Scene& s, const void* v) { Change(s, s.mFXColorActive, v, kBit1); }},
    {"FX Color Tint", "Color", [](Scene& s, const void* v) { Change(s, s.mFXColor, v, kBit1); }},
    {"FX Color Opacity", "float", [](Scene& s, const void* v) { Change(s, s.mFXColorOpacity, v, kBit1); }},
    {"FX Levels Enabled", "bool", [](Scene& s, const void* v) { s.mFXLevelsActive = As<bool>(v); }},
    {"FX Levels Black Point", "float", [](Scene& s, const void* v) { s.mFXLevelsBlack = As<float>(v); }},
    {"FX Levels White Point", "float", [](Scene& s, const void* v) { s.mFXLevelsWhite = As<float>(v); }},
    {"FX Levels Intensity", "float", [](Scene& s, const void* v) { s.mFXLevelsIntensity = As<float>(v); }},
    {"FX Levels Saturation R", "float", [](Scene& s, const void* v) { s.mFXLevelsSaturationR = As<float>(v); }},
    {"FX Levels Saturation G", "float", [](Scene& s, const void* v) { s.mFXLevelsSaturationG = As<float>(v); }},
    {"FX Levels Saturation B", "float", [](Scene& s, const void* v) { s.mFXLevelsSaturationB = As<float>(v); }},
    {"FX Levels Saturation RGB", "float", [](Scene& s, const void* v) { s.mFXLevelsSaturationRGB = As<float>(v); }},
    {"FX Ambient Occlusion Enabled", "bool", [](Scene& s, const void* v) {
        Change(s, s.mbFXAmbientOcclusionEnabled, v, kBit1 | kBit4);
    }},
    {"FX Ambient Occlusion Intensity", "float", [](Scene& s, const void* v) {
        Change(s, s.mFXAmbientOcclusionIntensity, v, kBit1);
    }},
    {"FX Ambient Occlusion Falloff", "float", [](Scene& s, const void* v) {
        Change(s, s.mFXAmbientOcclusionFalloff, v, kBit1);
    }},
    {"FX Ambient Occlusion Radius", "float", [](Scene& s, const void* v) { s.mFXAmbientOcclusionRadius = As<float>(v); }},
    {"FX Ambient Occlusion Lightmap", "float", [](Scene& s, const void* v) {
        Change(s, s.mFXAmbientOcclusionLightmap, v, kBit1);
    }},
    {"Fog Enabled", "bool", [](Scene& s, const void* v) { Change(s, s.mbFogEnabled, v, kBit1); }},
    {"Fog Color", "Color", [](Scene& s, const void* v) { Change(s, s.mFogColor, v, kBit1); }},
    {"Fog Near Plane", "float", [](Scene& s, const void* v) { Change(s, s.mFogNearPlane, v, kBit1); }},
    {"Fog Far Plane", "float", [](Scene& s, const void* v) { Change(s, s.mFogFarPlane, v, kBit1); }},
    {"FX Cartoon Enabled", "bool", [](Scene& s, const void* v) { s.mbFXCartoonEnabled = As<bool>(v); }},
    {"FX Cartoon Size", "float", [](Scene& s, const void* v) { s.mFXCartoonSize = As<float>(v); }},
    {"FX Cartoon Color Size", "float", [](Scene& s, const void* v) { s.mFXCartoonColorSize = As<float>(v); }},
    {"Frame Buffer Scale Override", "bool", [](Scene& s, const void* v) { s.mbFrameBufferScaleOverride = As<bool>(v); }},
    {"Frame Buffer Scale Factor", "float", [](Scene& s, const void* v) { s.mFrameBufferScaleFactor = As<float>(v); }},
    {"Specular Multiplier Enabled", "bool", [](Scene& s, const void* v) {
        Change(s, s.mbSpecularMultiplierEnabled, v, kBit4);
    }},
    {"Specular Color Multiplier", "float", [](Scene& s, const void* v) { Change(s, s.mSpecularColorMultiplier, v, kBit4); }},
    {"Specular Intensity Multiplier", "float", [](Scene& s, const void* v) {
        Change(s, s.mSpecularIntensityMultiplier, v, kBit4);
    }},
    {"Specular Exponent Multiplier", "float", [](Scene& s, const void* v) {
        Change(s, s.mSpecularExponentMultiplier, v, kBit1);
    }},
    {"HDR lightmaps Enabled", "bool", [](Scene& s, const void* v) { Change(s, s.mbHDRLightmapsEnabled, v, kBit4); }},
    {"HDR lightmaps Intensity", "float", [](Scene& s, const void* v) { Change(s, s.mHDRLightmapsIntensity, v, kBit4); }},
    {"Sorted Alpha Enable", "bool", [](Scene& s, const void* v) { s.mbSortedAlphaEnabled = As<bool>(v); }},
};
// clang-format on

} // namespace

bool SceneKey::Accepts(const MetaClassDescription* type) const
{
    return type && type->mTypeName && std::strcmp(type->mTypeName, mpTypeName) == 0;
}

const SceneKey* SceneKeys::GetTable()
{
    return kSceneKeys;
}

int SceneKeys::GetCount()
{
    return static_cast<int>(sizeof(kSceneKeys) / sizeof(kSceneKeys[0]));
}
