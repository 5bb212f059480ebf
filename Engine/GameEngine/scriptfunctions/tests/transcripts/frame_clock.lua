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
EngineQuit()
