#pragma once

class ScriptFunctionFrame;

// Whether arguments 1 to `count` of the call are all finite numbers. When one
// is not, one "ScriptError" line names the function and that argument (the
// frame's line for a number that is not finite), and the function changes
// nothing: a missing or mistyped setting would otherwise read as 0, which is
// a real setting (no shadows, the cheapest quality).
bool RenderNumbersGiven(const ScriptFunctionFrame& frame, const char* function, int count);
