-- scripttest: --frames 20000
-- Calls every published script function with junk arguments: nothing, nil,
-- true, 0, -1, 1e30, NaN, "", "x", {}, {x=1}, a function, a symbol object
-- and a dead thread's object, alone and in every position after a first
-- argument of junk, "x" or 1. Each call is made three ways: in a script
-- thread of its own (a function that sleeps or yields its caller leaves only
-- that thread waiting; it is killed afterwards), in a plain coroutine inside
-- such a thread, and outside any thread from the post-update call of the same
-- frame, as the engine's callbacks call. The scene "x.scene" with the agents
-- "x" and "1" is open first. One frame runs per function, so the work a call
-- leaves for later is done too. No call may crash the engine, trip a
-- sanitizer or raise a Lua error.
local run = ...

-- Functions whose proper work would end this run; each with its reason.
local skip = {
    -- Ends the game after this frame, so no later function would be called.
    EngineQuit = true,
    -- Rebuilds the Lua state at the next script update, ending this thread.
    LoadScript = true,
    -- Asks the engine to restart, which ends the run.
    ResetSystemHardware = true,
    -- Restore a save written by SaveGame("x") earlier in the run, or start a
    -- script afresh, at the next frame: the scripts end as with LoadScript.
    LoadGame = true,
    NewGame = true,
}

-- The only functions allowed to raise, and only when argument 1 is no table:
-- they write their result into argument 1 with ordinary table assignment
-- (so a __newindex sees it), and assigning into a value that is no table is
-- Lua's own indexing error, as scripts have always met it.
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

local junk = { 14, nil, true, 0, -1, 1e30, 0 / 0, "", "x", {}, { x = 1 }, function() end, StringToSymbol("x"),
    ThreadStart(function() end) }
local junkCount = junk[1]

-- The argument lists of one function: none, then for each junk value v:
-- (v), (v x6), ("x", v x5), (1, v x5).
local function ArgumentLists()
    local lists = { { n = 0 } }
    for i = 2, junkCount do
        local v = junk[i]
        lists[#lists + 1] = { n = 1, v }
        lists[#lists + 1] = { n = 6, v, v, v, v, v, v }
        lists[#lists + 1] = { n = 6, "x", v, v, v, v, v }
        lists[#lists + 1] = { n = 6, 1, v, v, v, v, v }
    end
    return lists
end

local lists = ArgumentLists()
local called, raised, tried, missing = 0, 0, 0, 0
-- The listed functions seen raising: each must, or the list is stale.
local allowedRaises = {}

local function Raised(name, args, where)
    if mayRaiseOnNonTable[name] and type(args[1]) ~= "table" then
        allowedRaises[name] = true
        return
    end
    raised = raised + 1
    print("junk arguments: " .. name .. " raised a Lua error with " .. args.n .. " arguments " .. where)
end

-- In a thread of its own, directly or in a plain coroutine.
local function CallInThread(name, fn, args, nested)
    local finished = false
    local thread = ThreadStart(function()
        if nested then
            local ok = coroutine.resume(coroutine.create(function()
                fn(unpack(args, 1, args.n))
            end))
            if not ok then
                Raised(name, args, "in a coroutine inside a thread")
            end
        else
            fn(unpack(args, 1, args.n))
        end
        finished = true
    end)
    called = called + 1
    -- Dead without finishing: the call raised a Lua error.
    if not finished and not ThreadIsRunning(thread) then
        Raised(name, args, "in a thread")
    end
    if thread and ThreadIsRunning(thread) then
        ThreadKill(thread)
    end
end

-- The function whose calls the post-update call makes in this frame.
local pending
function EnginePostUpdate()
    if pending then
        for _, args in ipairs(lists) do
            called = called + 1
            if not pcall(pending.fn, unpack(args, 1, args.n)) then
                Raised(pending.name, args, "outside any thread")
            end
        end
        pending = nil
    end
end

-- The junk "x" and 1 also name a scene and agents that exist.
SceneOpen("x.scene")
coroutine.yield()
-- From here on each function's calls start in a frame's script update, so
-- the post-update call of the same frame takes them up.
coroutine.yield()
for _, name in ipairs(run.functions) do
    local fn = _G[name]
    if not skip[name] and type(fn) ~= "function" then
        missing = missing + 1
        print("junk arguments: " .. name .. " is published but is no global function")
    elseif not skip[name] then
        tried = tried + 1
        for _, args in ipairs(lists) do
            CallInThread(name, fn, args, false)
            CallInThread(name, fn, args, true)
        end
        -- Junk may have switched off what the next frame needs.
        SetTimeScale(1)
        SetDoPostUpdateScriptCall(true)
        pending = { name = name, fn = fn }
        coroutine.yield()
    end
end
coroutine.yield()
print("junk arguments: " .. called .. " calls to " .. tried .. " functions")
for name in pairs(mayRaiseOnNonTable) do
    if not allowedRaises[name] then
        missing = missing + 1
        print("junk arguments: " .. name .. " may raise but never did")
    end
end
if raised == 0 and missing == 0 and tried > 0 then
    print("junk arguments: done")
end
EngineQuit()
