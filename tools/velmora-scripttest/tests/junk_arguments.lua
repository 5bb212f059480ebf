-- scripttest: --frames 20000
-- Calls every published script function with junk arguments: nothing, nil,
-- true, 0, -1, 1e30, NaN, "", "x", {}, {x=1} and a function, alone and in
-- every position after a first argument of junk, "x" or 1. Each call runs in
-- a script thread of its own, so a function that sleeps or yields its caller
-- leaves only that thread waiting; it is killed afterwards. The same calls
-- run again outside any thread, from the post-update call of that frame, as
-- the engine's callbacks call. One frame runs per function, so the work a
-- call leaves for later is done too. No call may crash the engine, trip a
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
}

local junk = { 12, nil, true, 0, -1, 1e30, 0 / 0, "", "x", {}, { x = 1 }, function() end }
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
local called, raised = 0, 0

local function Raised(name, args, where)
    raised = raised + 1
    print("junk arguments: " .. name .. " raised a Lua error with " .. args.n .. " arguments " .. where)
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

-- From here on each function's calls start in a frame's script update, so
-- the post-update call of the same frame takes them up.
coroutine.yield()
for _, name in ipairs(run.functions) do
    local fn = _G[name]
    if not skip[name] and type(fn) == "function" then
        for _, args in ipairs(lists) do
            local finished = false
            local thread = ThreadStart(function()
                fn(unpack(args, 1, args.n))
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
        -- Junk may have switched off what the next frame needs.
        SetTimeScale(1)
        SetDoPostUpdateScriptCall(true)
        pending = { name = name, fn = fn }
        coroutine.yield()
    end
end
coroutine.yield()
print("junk arguments: " .. called .. " calls")
if raised == 0 then
    print("junk arguments: done")
end
EngineQuit()
