-- TypeName names Lua types, and script objects by what they are.
local sleeping = ThreadStart(function()
    Sleep(10)
end)
local dead = ThreadStart(function() end)
local cases = {
    { "nil", nil },
    { "a table", {} },
    { "a number", 5 },
    { "a string", "x" },
    { "a boolean", true },
    { "a function", print },
    { "a coroutine", coroutine.create(function() end) },
    { "a symbol", StringToSymbol("x") },
    { "this thread", GetCurrentThread() },
    { "a sleeping thread", sleeping },
    { "a dead thread", dead },
}
for _, case in ipairs(cases) do
    print(case[1] .. ": [" .. TypeName(case[2]) .. "]")
end
print("no argument: [" .. TypeName() .. "]")
EngineQuit()
