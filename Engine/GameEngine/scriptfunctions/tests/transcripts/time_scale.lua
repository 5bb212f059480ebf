-- Frames of the runner are 1/30 s; the time scale multiplies them (at most
-- 10), and Sleep counts frame times down.
local function NextFrame()
    coroutine.yield()
end

NextFrame()
print("frame time: " .. GetFrameTime() .. " " .. tostring(GetFrameTime() == 1 / 30))
SetTimeScale(25)
NextFrame()
print("scale 25: " .. GetFrameTime() .. " " .. tostring(GetFrameTime() == 10 * (1 / 30)))
SetTimeScale(1)
NextFrame()
print("scale 1: " .. GetFrameTime())
local start = GetFrameNumber()
Sleep(1)
print("Sleep(1) took " .. (GetFrameNumber() - start) .. " frames")
EngineQuit()
