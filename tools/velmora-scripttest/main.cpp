// velmora-scripttest: runs a Lua test file in the engine without a window
// or sound and prints the console as a transcript, one "[channel] text" line
// each (see ScriptTestRun.h).
//   velmora-scripttest [--frames N] [--data FOLDER]... [--lua-budget MIB] [--engine-channels] [--gl]
//                      [--virtual-pad] TEST.lua
// The game's data folder is FOLDER, else "TEST.data" beside the file when it
// exists, else the file's own folder. Each further --data FOLDER lays its
// files over the ones before (a test's own preferences over a game's data). The transcript holds the script channels
// and the runner's own lines; --engine-channels adds the engine's. A first line
// "-- scripttest: OPTIONS" in the file gives options too; those on the command
// line win. --gl draws on the OpenGL device through SDL's offscreen video
// driver (Mesa's llvmpipe where there is no GPU), as a player's run does,
// instead of the recording device on the dummy driver; without an OpenGL
// context the run fails. --virtual-pad plugs an SDL virtual Xbox pad in before
// the engine starts; the script drives it, and pushes key and mouse events,
// through the runner's own functions (TestDevices.h); others look into the
// engine, run a block pool dry or clear one dialog's state (TestFunctions.h).
// The user's folders live in a new temporary folder that is removed
// afterwards.
#include <SDL.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptTestRun.h"
#include "TestDevices.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: velmora-scripttest [--frames N] [--data FOLDER]... [--lua-budget MIB] [--engine-channels] "
                 "[--gl] [--virtual-pad] TEST.lua\n");
    return 2;
}

// Options from the test file's first line, when it starts "-- scripttest:".
std::vector<std::string> FileOptions(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    const std::string marker = "-- scripttest:";
    std::vector<std::string> words;
    if (line.compare(0, marker.size(), marker) != 0)
        return words;
    std::istringstream rest(line.substr(marker.size()));
    for (std::string word; rest >> word;)
        words.push_back(word);
    return words;
}

// False on an unknown option or a bad value.
bool ParseOptions(const std::vector<std::string>& words, ScriptTestOptions& options, bool takesPath)
{
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--engine-channels") {
            options.mbEngineChannels = true;
        } else if (word == "--gl") {
            options.mbOpenGL = true;
        } else if (word == "--virtual-pad") {
            options.mbVirtualPad = true;
        } else if ((word == "--frames" || word == "--data" || word == "--lua-budget") && i + 1 < words.size()) {
            const std::string& value = words[++i];
            if (word == "--data") {
                options.mDataFolders.push_back(value);
                continue;
            }
            char* end = nullptr;
            const long number = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || number < 0 || number > INT_MAX || (word == "--lua-budget" && number > 65536))
                return false;
            (word == "--frames" ? options.mFrameLimit : options.mLuaBudgetMiB) = static_cast<int>(number);
        } else if (takesPath && options.mTestPath.empty() && word.compare(0, 2, "--") != 0) {
            options.mTestPath = word;
        } else {
            return false;
        }
    }
    return true;
}

std::string DefaultDataFolder(const std::string& testPath)
{
    namespace fs = std::filesystem;
    const fs::path path(testPath);
    fs::path data = path;
    data.replace_extension(".data");
    std::error_code error;
    if (fs::is_directory(data, error))
        return data.string();
    return path.has_parent_path() ? path.parent_path().string() : ".";
}

// The user's folders of the run, and the game's folder whose "Pack" (the
// game-data folder) is a copy of the data folders, so that nothing a script
// writes reaches the checked-in fixtures; removed when the run ends.
class TemporaryHome {
public:
    bool Create(const std::vector<std::string>& dataFolders)
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/velmora-scripttest-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return false;
        mPath = pattern;
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            std::string folder = mPath + "/" + name;
            std::error_code error;
            std::filesystem::create_directory(folder, error);
            if (error)
                return false;
            ::setenv(name, folder.c_str(), 1);
        }
        std::error_code error;
        std::filesystem::create_directory(GameFolder(), error);
        for (const std::string& folder : dataFolders) {
            if (error)
                break;
            std::filesystem::copy(
                folder, GameFolder() + "/Pack",
                std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, error);
        }
        return !error;
    }
    std::string GameFolder() const { return mPath + "/game"; }
    const std::string& Path() const { return mPath; }
    ~TemporaryHome()
    {
        std::error_code error;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, error);
    }

private:
    std::string mPath;
};

} // namespace

int main(int argc, char** argv)
{
    ScriptTestOptions options;
    if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, true) || options.mTestPath.empty())
        return Usage();
    ScriptTestOptions fromFile;
    if (!ParseOptions(FileOptions(options.mTestPath), fromFile, false)) {
        std::fprintf(stderr, "velmora-scripttest: bad options on the first line of \"%s\"\n",
                     options.mTestPath.c_str());
        return 2;
    }
    const std::vector<std::string> given(argv + 1, argv + argc);
    auto on = [&given](const char* option) {
        for (const std::string& word : given)
            if (word == option)
                return true;
        return false;
    };
    if (!on("--frames"))
        options.mFrameLimit = fromFile.mFrameLimit;
    if (!on("--lua-budget"))
        options.mLuaBudgetMiB = fromFile.mLuaBudgetMiB;
    if (!on("--data"))
        options.mDataFolders = fromFile.mDataFolders;
    options.mbEngineChannels = options.mbEngineChannels || fromFile.mbEngineChannels;
    options.mbOpenGL = options.mbOpenGL || fromFile.mbOpenGL;
    options.mbVirtualPad = options.mbVirtualPad || fromFile.mbVirtualPad;
    if (options.mDataFolders.empty())
        options.mDataFolders.push_back(DefaultDataFolder(options.mTestPath));
    for (std::string& folder : options.mDataFolders) {
        std::error_code error;
        const std::filesystem::path data = std::filesystem::canonical(folder, error);
        if (error || !std::filesystem::is_directory(data)) {
            std::fprintf(stderr, "velmora-scripttest: no data folder \"%s\"\n", folder.c_str());
            return 1;
        }
        folder = data.string();
    }

    // Lines reach the transcript as they happen, even when a sanitizer stops
    // the run; the engine's debug output stays on stderr.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::setenv("SDL_VIDEODRIVER", options.mbOpenGL ? "offscreen" : "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // OpenAL Soft's null output unless the caller names another: no script
    // test needs a sound card.
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    TemporaryHome home;
    if (!home.Create(options.mDataFolders)) {
        std::fprintf(stderr, "velmora-scripttest: cannot make a temporary user folder\n");
        return 1;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "velmora-scripttest: SDL video: %s\n", SDL_GetError());
        return 1;
    }
    TestDevices devices;
    if (options.mbVirtualPad && !devices.PlugVirtualPad()) {
        std::fprintf(stderr, "velmora-scripttest: --virtual-pad: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    options.mpDevices = &devices;
    options.mGameFolder = home.GameFolder();
    options.mRunFolder = home.Path();
    const int status = RunScriptTest(options);
    devices.Shutdown();
    SDL_Quit();
    return status;
}
