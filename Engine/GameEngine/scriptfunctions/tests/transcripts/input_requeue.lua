-- scripttest: --frames 60 --engine-channels
-- A mapping whose function queues its own event again: each frame's
-- dispatch handles what was queued before it and 256 events more, the rest
-- wait for the next frame (one console line the first time), so the frame
-- ends and the next one goes on where it stopped.
local calls = 0
function Again(e)
  calls = calls + 1
  InputMapperQueueEvent(70, 0)
end

local mapper = "loop.imap"
InputMapperActivate(mapper)
InputMapperAddEvent(mapper, 70, 0, "Again")
Yield()
InputMapperQueueEvent(70, 0)
local first = GetFrameNumber()
for _ = 1, 3 do
  Yield()
  print("frame " .. (GetFrameNumber() - first) .. ": " .. calls .. " calls")
  calls = 0
end
InputMapperDeactivate(mapper)
Yield()
Yield()
print("deactivated: " .. calls .. " calls")
EngineQuit()
