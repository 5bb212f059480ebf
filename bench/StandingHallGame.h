#pragma once

#include <filesystem>
#include <fstream>
#include <string>

// A copy of the sample game (VELMORA_SAMPLE_GAME_DIR) in `folder` whose boot
// script is `boot` in place of the game's own.
inline bool MakeSampleGameWithBoot(const std::string& folder, const char* bootScript)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::copy(VELMORA_SAMPLE_GAME_DIR, folder, fs::copy_options::recursive, error);
    if (error)
        return false;
    fs::remove(folder + "/_boot.lenc", error);
    std::ofstream boot(folder + "/_boot.lua");
    boot << bootScript;
    return bool(boot);
}

// The sample game whose boot script asks for what the game's own asks (every
// effect, shadows), opens the hall and stays: the frame the benches time and
// the tests count.
inline bool MakeStandingHallGame(const std::string& folder)
{
    return MakeSampleGameWithBoot(
        folder, "RenderSetCurQualityLevel(9)\nRenderSetFXShadowsRenderingQuality(2)\nSceneOpen(\"Hall\")\n");
}
