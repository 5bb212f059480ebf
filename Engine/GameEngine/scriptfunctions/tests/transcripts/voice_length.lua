-- scripttest: --frames 120
-- GetVoiceLength and VoicePlay in either order: the length asked first
-- leaves the line playable, and both orders give the same length.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

print("-- the length first, then the line")
show("GetVoiceLength:", GetVoiceLength("line.vox"))
local line = VoicePlay("line")
show("VoicePlay:", type(line), "length:", line and ControllerGetLength(line))
show("GetVoiceLength again:", GetVoiceLength("line.vox"))
local start = GetFrameNumber()
VoicePlayAndWait("line")
show("VoicePlayAndWait woke after", GetFrameNumber() - start, "frames")

print("-- the line first, then the length")
local other = VoicePlay("other")
show("VoicePlay:", type(other), "length:", other and ControllerGetLength(other))
show("GetVoiceLength:", GetVoiceLength("other.vox"))
ControllerKill(other)

print("-- names that give no voice")
show("missing:", GetVoiceLength("missing.vox"), "no extension:", GetVoiceLength("line"),
     "a path:", GetVoiceLength("../line.vox"), "a table:", GetVoiceLength({}))
show("still playable:", type(VoicePlay("line")))
EngineQuit()
