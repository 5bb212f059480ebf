#pragma once

#include "shell/prefs/PreferenceNames.h"
#include "shell/window/GameWindow_SDL.h"

// The engine preferences and render settings the device reads and writes.
namespace RenderPrefKeys {

// Engine preferences; the shell names three of them too.
constexpr const char* kWindowed = PreferenceNames::kWindowed;                              // bool
constexpr const char* kWindowSize = GameWindow_SDL::kWindowSizeKey;                        // Vector2
constexpr const char* kFullscreenSize = PreferenceNames::kFullscreenSize;                  // Vector2
constexpr const char* kForceSoftwareVertexProcessing = "Force software vertex processing"; // bool
constexpr const char* kAntialiasingQuality = "Fullscreen anti-aliasing quality";           // int
constexpr const char* kFXAntiAliasing = "FX anti-aliasing";                                // bool
constexpr const char* kFXAntiAliasingType = "FX anti-aliasing Type";                       // int
constexpr const char* kBackgroundColor = "Background Color";                               // Color
constexpr const char* kTextureQuality = "Texture Quality";                                 // int

// The render settings file and its keys (bool each).
constexpr const char* kRenderSettingsFile = "rendering_system.prop";
constexpr const char* kForcedAlphaEnablesZWrites = "Forced Alpha Enables Z Writes";
constexpr const char* kGammaCorrect = "Gamma Correct";
constexpr const char* kLegacyLightLimits = "Legacy Light Limits";
constexpr const char* kAutomaticAlphaSort = "Automatic Alpha Sort";
constexpr const char* kExtendedSpecular = "Extended Specular";

} // namespace RenderPrefKeys
