-- scripttest: --frames 600 --lua-budget 24
-- The hostile-script cases in the whole engine (24 MiB of Lua memory): each
-- tries to corrupt the engine's references, forge its userdata, end the
-- process or starve it of memory. None may crash it, trip a sanitizer or end
-- it early: the last case loads a script that prints the closing line and
-- quits, and the engine then shuts down normally.
local failed = 0

local function Check(what, ok)
    print("hostile: " .. what .. (ok and "" or " FAILED"))
    if not ok then
        failed = failed + 1
    end
end

SceneOpen("x.scene")
coroutine.yield()

-- Memory: a 4 GiB string.rep and an endless table are "not enough memory".
local ok, err = pcall(string.rep, string.rep("x", 1024), 4 * 1024 * 1024)
Check("string.rep of 4 GiB", not ok and err == "not enough memory")
ok, err = pcall(function()
    local t = {}
    for i = 1, 1e9 do
        t[i] = i
    end
end)
Check("endless table", not ok and err == "not enough memory")
collectgarbage("collect")
-- -2^31 as a constant and as a key.
local low = loadstring("local t = { 1 } t[-2^31] = 'low' return t[-2147483648], #t")
Check("-2^31", low ~= nil and select(1, low()) == "low")

-- No file handle can be forged, no hook set, no registry reached.
ok = pcall(function()
    local p = newproxy(io.stdout)
    p:write("forged")
end)
debug.sethook(function() local stop = nil return stop.now end, "", 1)
Check("forged handle", not ok and debug.getregistry() == nil and type(debug.traceback("x")) == "string")

-- Finalisers that raise or yield, met by a scene open's full collection and
-- by the collector's steps.
local collector, original
for k, v in pairs(_G) do
    if type(k) == "number" and type(v) == "table" and rawget(v, "__gc") then
        collector, original = v, v.__gc
    end
end
for _, finaliser in ipairs({ function() local none = nil return none.boom end, function() coroutine.yield() end }) do
    collector.__gc = finaliser
    for _ = 1, 20 do
        ThreadStart(function() end)
    end
    coroutine.yield() -- the dead threads go to the collector
    SceneOpen("x.scene")
    coroutine.yield()
    for _ = 1, 20000 do
        local _ = { 1, 2, 3 }
    end
    coroutine.yield()
end
collector.__gc = original
Check("raising and yielding finalisers", true)

-- Every numeric global the engine keeps, and luaL_ref's free-list key,
-- overwritten while engine functions run; then put back.
local saved = {}
for k, v in pairs(_G) do
    if type(k) == "number" then
        saved[k] = v
    end
end
for k in pairs(saved) do
    _G[k] = "x"
end
_G[0] = 5
local thread = ThreadStart(function() end)
local symbol = StringToSymbol("x")
local scene = SceneFind("x.scene")
local agents = scene and SceneGetAgents(scene)
local results = DoString("return 1")
GarbageCollect()
for k, v in pairs(saved) do
    _G[k] = v
end
_G[0] = nil
Check("reference slots", thread == nil and symbol ~= nil)
coroutine.yield()

if failed == 0 then
    -- A raising globals table during a load; the loaded script ends the run.
    LoadScript("hostile_load.lua")
else
    EngineQuit()
end
