-- scripttest: --frames 60
-- An input event about an agent, whose first function deletes that agent
-- (SceneDeleteAgent): every later call for the event, the next handler of
-- the mapper or the next mapping of the same event, gets it without its
-- agent ("agent" nil, "agentName" "") and with its "<AGENT>" name not
-- substituted. A live agent is named and substituted as before.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
local function Describe(who, e)
  show(who, "code", e.code, "agent:", type(e.agent), "name: [" .. e.agentName .. "]")
end

SceneOpen("yard", "Opened")
function Opened() end
Yield()

print("-- two handlers of one mapper; the first deletes the crate")
local handlers = "handlers.imap"
InputMapperAddEvent(handlers, 65, 0, "On<AGENT>Key")
local first, second = {}, {}
function first:OnCrateKey(e)
  Describe("first handler, OnCrateKey:", e)
  SceneDeleteAgent("yard", "Crate")
end
first["On<AGENT>Key"] = function(self, e) Describe("first handler, On<AGENT>Key:", e) end
function second:OnCrateKey(e) Describe("second handler, OnCrateKey:", e) end
function second:OnBarrelKey(e) Describe("second handler, OnBarrelKey:", e) end
second["On<AGENT>Key"] = function(self, e) Describe("second handler, On<AGENT>Key:", e) end
InputMapperAddHandler(handlers, first)
InputMapperAddHandler(handlers, second)
Yield()
InputMapperQueueEvent(65, 0, "Crate")
Yield()
print("-- the barrel, alive, is named")
InputMapperQueueEvent(65, 0, "Barrel")
Yield()
InputMapperRemoveHandler(handlers, first)
InputMapperRemoveHandler(handlers, second)

print("-- two mappings of one event; the first deletes the barrel")
local mappings = "mappings.imap"
InputMapperAddEvent(mappings, 66, 0, "On<AGENT>Press")
InputMapperAddEvent(mappings, 66, 0, "On<AGENT>Press")
function OnBarrelPress(e)
  Describe("OnBarrelPress:", e)
  SceneDeleteAgent("yard", "Barrel")
end
_G["On<AGENT>Press"] = function(e) Describe("On<AGENT>Press:", e) end
InputMapperActivate(mappings)
Yield()
InputMapperQueueEvent(66, 0, "Barrel")
Yield()
print("-- an event whose agent is deleted before the dispatch")
InputMapperQueueEvent(66, 0, "Lamp")
SceneDeleteAgent("yard", "Lamp")
Yield()
EngineQuit()
