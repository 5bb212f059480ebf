-- scripttest: --frames 120 --engine-channels
-- A chore queues a cut sound file ahead of a good one, both silent for a
-- while. The cut one is read once: its open fails with one line and it
-- leaves the queue; the good one opens on the next frame; the cut one is
-- not read again until a sound that plays asks for it.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
local function state(name)
  local queued, open, opens = TestSoundData(name)
  show(name .. ": queued", queued, "open", open, "opens", opens)
end

SceneOpen("yard", "Opened")
function Opened() end
Yield()

local chore = ChorePlay("pair")
print("-- queued by the chore, nothing read yet")
state("cut.wav")
state("beep.wav")
Yield()
print("-- a frame on: the cut one was read and left the queue")
state("cut.wav")
state("beep.wav")
Yield()
print("-- another frame: the good one opened")
state("cut.wav")
state("beep.wav")
for _ = 1, 5 do Yield() end
print("-- five frames on: the cut one was not read again")
state("cut.wav")
state("beep.wav")

print("-- a sound that plays it asks for it: read again, no second line")
local again = SoundPlay("cut")
show("length:", ControllerGetLength(again))
state("cut.wav")
ControllerKill(again)
Yield()
print("-- queued again by that sound, then killed: it leaves the queue unread")
state("cut.wav")
ControllerKill(chore)
EngineQuit()
