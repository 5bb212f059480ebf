-- The frame clock as scripts read it: frame number, frame time, total time
-- and the average over the recent frames (not updated in the first frame).
local function Show()
    print("frame " .. GetFrameNumber() .. ": time " .. GetFrameTime() .. ", total " .. GetTotalTime() ..
        ", average " .. GetAverageFrameTime())
end

Show()
for _ = 1, 3 do
    coroutine.yield()
    Show()
end
-- A new time scale starts the average over: the next frame leaves it as it
-- was, the one after averages the new frame times only.
SetTimeScale(2)
for _ = 1, 2 do
    coroutine.yield()
    Show()
end
EngineQuit()
