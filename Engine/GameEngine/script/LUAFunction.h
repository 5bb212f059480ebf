#pragma once

// A stored reference to a Lua function, called later on the main thread.
class LUAFunction {
public:
    // Releases the reference of every live LUAFunction.
    static void ReleaseAll();
};
