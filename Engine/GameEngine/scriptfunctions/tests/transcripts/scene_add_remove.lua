-- scripttest: --frames 30 --engine-channels
-- SceneAdd queues a scene once per frame; SceneRemove closes a scene in the
-- next frame, whatever the letter case of its name.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
local function names(useNames) return table.concat(SceneGetActiveSceneNames(useNames), ",") end

function OnAdd(what) show("OnAdd", what) end
function EngineOnSceneAddFinished(scene) show("add finished:", SceneIsActive(scene)) end

SceneAdd("menu", "OnAdd", "first")
SceneAdd("menu", "OnAdd", "second")
SceneAdd("missing")
show("menu active before the frame:", SceneIsActive("menu"))
Yield()
show("after one frame:", names(true))

SceneAdd("map") SceneAdd("hud", "OnAdd", "hud")
Yield()
show("open:", names(true), "bottom:", names(false))

SceneRemove("MENU") SceneRemove("Nowhere")
show("menu active during the frame:", SceneIsActive("menu"))
Yield()
show("open:", names(true))

SceneHide("map", true)
show("map hidden:", SceneIsHidden("map"), "bottom:", names(), "found:", SceneGetBottomScene() == SceneFind("hud"))
SceneHide("hud", true)
show("all hidden, bottom:", SceneGetBottomScene(), "names: [" .. names() .. "]")

SceneRemoveAll()
show("after SceneRemoveAll:", "[" .. names(true) .. "]", SceneIsActive("map"))

-- Render order: by priority, and in the order added among equals.
SceneAdd("five") SceneAdd("zero") SceneAdd("later")
Yield()
show("by priority:", names(true), "bottom:", names(false))
SceneSetRenderPriority("zero", 7)
Yield()
show("zero moved to 7:", names(true))
EngineQuit()
