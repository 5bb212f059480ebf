#pragma once

// Named Lua function calls posted from any thread, run on the main thread.
class ScriptCallbackQueue {
public:
    // Discards every queued callback uncalled.
    static void Clear();
};
