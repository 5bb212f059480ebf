#pragma once

// Names the start-up, the run and the shutdown use: the settings value that
// marks a start-up under way, the boot script and the start-up boxes.
namespace StartupNames {

// Settings section "krv", value "initializationInProgress": "true" while a
// start-up runs; still "true" at the next start means that one did not finish.
constexpr const char* kSection = "krv";
constexpr const char* kInitializationInProgress = "initializationInProgress";
constexpr const char* kBootScript = "_boot.lua";

constexpr const char* kCompanyCaption = "Corvane Games";
constexpr const char* kModuleFailedText = "The application failed to intialize.";
constexpr const char* kCommandLineErrorCaption = "Command Line Error";
constexpr const char* kNoGraphicsText = "Please install Direct3D.\n";

} // namespace StartupNames
