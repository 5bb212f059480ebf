#pragma once

#include <string>

// One headless run of a Lua test file in the engine: start-up in the game
// folder `mGameFolder`, whose "Pack" folder is the game's data, frames of exactly 1/30 s,
// the file started as a script thread before the first frame, and frames
// until the game quits (EngineQuit), asks to restart, or `frameLimit` frames
// have run; then the engine's shutdown. Every console line from the end of start-up on goes to
// stdout as "[channel] text"; the runner's own lines use "[scripttest]".
// The user's folders (HOME, XDG_*) must already point somewhere disposable.
struct ScriptTestOptions {
    std::string mTestPath;
    std::string mDataFolder;
    std::string mGameFolder;
    // The temporary folder of the run, written "<run>" in the transcript.
    std::string mRunFolder;
    int mFrameLimit = 1000;
    // Lua's memory budget in MiB; 0 keeps the engine's own.
    int mLuaBudgetMiB = 0;
};

// 0 when the run ended by a quit or the frame limit (the transcript tells
// which); 1, with a line on stderr, when the engine or the script did not
// start. SDL's video must be initialized.
int RunScriptTest(const ScriptTestOptions& options);
