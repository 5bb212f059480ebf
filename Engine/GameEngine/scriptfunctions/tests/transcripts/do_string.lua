-- DoString runs a text as a chunk and returns each of its results as text;
-- "FAILED" and a line when it does not compile; nothing when the chunk
-- returns nothing, fails while running or sleeps.
local function Show(label, ...)
    local text = label .. ": " .. select("#", ...) .. " results"
    for i = 1, select("#", ...) do
        local value = select(i, ...)
        text = text .. ", " .. type(value) .. " " .. value
    end
    print(text)
end

Show("two values", DoString("return 1, true"))
Show("three values", DoString("return 1.5, nil, 'x'"))
Show("does not compile", DoString("return ("))
Show("returns nothing", DoString("return"))
Show("nil text", DoString(nil))
Show("fails while running", DoString("local t = nil return t.x"))
Show("sleeps", DoString("Sleep(0.1) print('the slept chunk goes on') return 5"))
Sleep(0.5)
EngineQuit()
