-- scripttest: --frames 20 --engine-channels
-- SceneOpen leaves a Lua command for the next frame: the scene's own function,
-- a named function, a call as written, or a function given argument 3 as
-- text. Argument 3 never becomes code.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end

function town() show("town()") end
function dock() show("dock()") end
function OnOpen(...) show("OnOpen", select('#', ...), ...) end
function Start(n) show("Start", n) end
function Injected() show("injected code ran") end
function EngineOnScenePreOpen(name) show("pre-open, pending: [" .. name .. "]") end
function EngineOnSceneOpenFinished(scene)
  show("open finished:", SceneFind("town") == scene or SceneFind("dock") == scene,
       unpack(SceneGetActiveSceneNames(true)))
end

local calls = {
  function() SceneOpen("town") end,
  function() SceneOpen("dock.scene", "OnOpen") end,
  function() SceneOpen("town", "OnOpen", "x") end,
  function() SceneOpen("town", "Start(1)") end,
  function() SceneOpen("town", "OnOpen", '") Injected() --') end,
  function() SceneOpen("town", "OnOpen", 'back\\slash "quoted"\nnext line') end,
  function() SceneOpen("town", false) end,
  -- Only the last open of a frame is carried out.
  function() SceneOpen("town") SceneOpen("dock") end,
}
for i, call in ipairs(calls) do
  show("-- call", i)
  call()
  show("requested")
  Yield()
end
EngineQuit()
