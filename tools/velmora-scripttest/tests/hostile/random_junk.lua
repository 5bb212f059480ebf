-- scripttest: --frames 100000
-- The random junk-call pass: for a few seconds, published script functions
-- picked at random get random lists of junk arguments, in threads of their
-- own and outside any thread (from the post-update call). The seed is
-- printed; VELMORA_JUNK_SEED repeats a run. No call may crash the engine,
-- trip a sanitizer or raise a Lua error.
local run = ...
local seconds = tonumber(os.getenv("VELMORA_JUNK_SECONDS") or "") or 4
local seed = tonumber(os.getenv("VELMORA_JUNK_SEED") or "") or os.time()
print("random junk: seed " .. seed)
math.randomseed(seed)

-- Functions whose proper work ends or stalls the pass.
local skip = {
    EngineQuit = true,
    LoadScript = true,
    LoadGame = true,
    NewGame = true,
    ResetSystemHardware = true,
    ThreadSleepAll = true,
    ConsoleSetVerbosity = true,
}
-- Allowed to raise when argument 1 is no table: they assign into it (the
-- list and its reason stand in junk_arguments.lua).
local mayRaiseOnNonTable = {
    VectorSet = true,
    VectorSubtractInPlace = true,
    VectorCrossInPlace = true,
    VectorAddInPlace = true,
    VectorClampInPlace = true,
    VectorScaleInPlace = true,
    VectorNegateInPlace = true,
    VectorNormalizeInPlace = true,
    VectorSetLengthInPlace = true,
}
local function MayRaise(name, args)
    return mayRaiseOnNonTable[name] and type(args[1]) ~= "table"
end
local names = {}
for _, name in ipairs(run.functions) do
    if not skip[name] and type(_G[name]) == "function" then
        names[#names + 1] = name
    end
end

SceneOpen("x.scene")
coroutine.yield()
local scene = SceneFind("x.scene")
local long = string.rep("junk", 300)
local junk = { nil, true, false, 0, -1, 1, 7, 0.5, 1e30, -1e30, 0 / 0, 1 / 0, -2 ^ 31, 2 ^ 31, "", "x", "1",
    "x.scene", "module_scene.prop", "..\\x", long, {}, { x = 1, y = 2, z = 3 }, { 1, 2, 3 }, { {}, { {} } },
    function() end, StringToSymbol("x"), ThreadStart(function() end), scene, coroutine.create(function() end),
    io.stdout }
local junkCount = 31

local function Arguments()
    local args = { n = math.random(0, 7) }
    for i = 1, args.n do
        args[i] = junk[math.random(1, junkCount)]
    end
    return args
end

local calls, raised = 0, 0
local pending = {}
function EnginePostUpdate()
    for _, call in ipairs(pending) do
        calls = calls + 1
        if not pcall(_G[call.name], unpack(call.args, 1, call.args.n)) and not MayRaise(call.name, call.args) then
            raised = raised + 1
            print("random junk: " .. call.name .. " raised a Lua error outside any thread")
        end
    end
    pending = {}
end

local start = os.clock()
while os.clock() - start < seconds do
    for _ = 1, 20 do
        local name = names[math.random(1, #names)]
        local args = Arguments()
        local finished = false
        local thread = ThreadStart(function()
            _G[name](unpack(args, 1, args.n))
            finished = true
        end)
        calls = calls + 1
        if not finished and not ThreadIsRunning(thread) and not MayRaise(name, args) then
            raised = raised + 1
            print("random junk: " .. name .. " raised a Lua error in a thread")
        end
        if thread and ThreadIsRunning(thread) then
            ThreadKill(thread)
        end
        pending[#pending + 1] = { name = names[math.random(1, #names)], args = Arguments() }
    end
    SetTimeScale(1)
    SetDoPostUpdateScriptCall(true)
    coroutine.yield()
end
coroutine.yield()
print("random junk: " .. calls .. " calls")
if raised == 0 and calls > 0 then
    print("random junk: done")
end
EngineQuit()
