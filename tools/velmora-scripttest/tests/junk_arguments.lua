-- scripttest: --frames 20000
-- Calls every published script function with junk arguments: nothing, nil,
-- true, 0, -1, 1e30, NaN, "", "x", {}, {x=1} and a function, alone and in
-- every position after a first argument of junk, "x" or 1. Each call runs in
-- a script thread of its own, so a function that sleeps or yields its caller
-- leaves only that thread waiting; it is killed afterwards. One frame runs
-- after each function, so the work a call leaves for later is done too.
-- No call may crash the engine, trip a sanitizer or raise a Lua error.
local run = ...

-- Functions whose proper work would end this run; each with its reason.
local skip = {
    -- Ends the game after this frame, so no later function would be called.
    EngineQuit = true,
    -- Rebuilds the Lua state at the next script update, ending this thread.
    LoadScript = true,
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
                raised = raised + 1
                print("junk arguments: " .. name .. " raised a Lua error with " .. args.n .. " arguments")
            end
            if thread and ThreadIsRunning(thread) then
                ThreadKill(thread)
            end
        end
        -- A junk time scale of 0 would stop the frames that resume this thread.
        SetTimeScale(1)
        coroutine.yield()
    end
end
print("junk arguments: " .. called .. " calls")
if raised == 0 then
    print("junk arguments: done")
end
EngineQuit()
