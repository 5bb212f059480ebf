-- Five extra arguments change nothing: a function returns exactly its own
-- results. The few that leave the stack as it was return their arguments
-- ahead of their results.
local function Count(...)
    return select("#", ...)
end

local thread = GetCurrentThread()
local calls = {
    { "RandomInt", Count(RandomInt(1, 6, 1, 2, 3, 4, 5)) },
    { "RandomFloat", Count(RandomFloat(0, 1, 1, 2, 3, 4, 5)) },
    { "RandomSeed", Count(RandomSeed(1, 1, 2, 3, 4, 5)) },
    { "GetFrameNumber", Count(GetFrameNumber(1, 2, 3, 4, 5)) },
    { "GetFrameTime", Count(GetFrameTime(1, 2, 3, 4, 5)) },
    { "SetTimeScale", Count(SetTimeScale(1, 1, 2, 3, 4, 5)) },
    { "DoString", Count(DoString("return 1", 1, 2, 3, 4, 5)) },
    { "TypeName", Count(TypeName(nil, 1, 2, 3, 4, 5)) },
    { "IsScriptObject", Count(IsScriptObject(nil, 1, 2, 3, 4, 5)) },
    { "StringToSymbol", Count(StringToSymbol("a", 1, 2, 3, 4, 5)) },
    { "ScriptManagerGetCurrentScriptName", Count(ScriptManagerGetCurrentScriptName(1, 2, 3, 4, 5)) },
    { "ThreadIsRunning", Count(ThreadIsRunning(thread, 1, 2, 3, 4, 5)) },
    { "ThreadIsSleeping", Count(ThreadIsSleeping(thread, 1, 2, 3, 4, 5)) },
    { "ThreadKill", Count(ThreadKill(nil, 1, 2, 3, 4, 5)) },
    { "GetCurrentThread", Count(GetCurrentThread(1, 2, 3, 4, 5)) },
    { "GetNumExecutingThreads", Count(GetNumExecutingThreads(1, 2, 3, 4, 5)) },
    { "ThreadSleepAll", Count(ThreadSleepAll(1, 2, 3, 4, 5)) },
    { "ThreadWakeAll", Count(ThreadWakeAll(1, 2, 3, 4, 5)) },
}
for _, call in ipairs(calls) do
    print(call[1] .. ": " .. call[2])
end
print("Print: " .. Count(Print("printed", 0, false, 1, 2, 3, 4, 5)))
EngineQuit()
