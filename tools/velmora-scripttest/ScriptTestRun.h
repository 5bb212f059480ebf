#pragma once

#include <string>
#include <vector>

class TestDevices;

// One headless run of a Lua test file in the engine: start-up in the game
// folder `mGameFolder`, whose "Pack" folder is the game's data, frames of exactly 1/30 s,
// the file started as a script thread before the first frame, and frames
// until the game quits (EngineQuit), asks to restart, or `frameLimit` frames
// have run; then the engine's shutdown. From the end of start-up on, the lines
// of the script channels ("ScriptOutput", "ScriptError") go to stdout as
// "[channel] text", and with `mbEngineChannels` every other console line too
// (until the shutdown, whose own lines name temporary folders and cache
// details); the runner's own lines use "[scripttest]".
// The user's folders (HOME, XDG_*) must already point somewhere disposable.
struct ScriptTestOptions {
    std::string mTestPath;
    // The game's data: the first folder, each later one's files copied over it.
    std::vector<std::string> mDataFolders;
    std::string mGameFolder;
    // The temporary folder of the run, written "<run>" in the transcript.
    std::string mRunFolder;
    int mFrameLimit = 1000;
    bool mbEngineChannels = false;
    // Draw on the OpenGL device, as a player's run does, instead of the
    // recording device; the caller picks SDL's offscreen video driver.
    bool mbOpenGL = false;
    // Lua's memory budget in MiB; 0 keeps the engine's own.
    int mLuaBudgetMiB = 0;
    // An SDL virtual pad plugged in before the engine starts.
    bool mbVirtualPad = false;
    // The runner's test functions go into the script state (null: none).
    TestDevices* mpDevices = nullptr;
};

// 0 when the run ended by a quit or the frame limit (the transcript tells
// which); 1, with a line on stderr, when the engine or the script did not
// start, or when `mbOpenGL` asks for a device the engine could not make.
// SDL's video must be initialized.
int RunScriptTest(const ScriptTestOptions& options);
