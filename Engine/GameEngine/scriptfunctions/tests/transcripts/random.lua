-- The engine's generator: seed * 214013 + 2531011, draws of
-- (seed >> 16) & 0x7FFF, shared with Lua's math.randomseed.
local function Six(a, b)
    local values = {}
    for i = 1, 6 do
        values[i] = RandomInt(a, b)
    end
    return table.concat(values, " ")
end

RandomSeed(1)
print("seed 1: " .. Six(1, 6))
print("equal bounds: " .. RandomInt(5, 5))
RandomSeed(1)
print("swapped bounds: " .. Six(6, 1))
RandomSeed(1.9)
print("seed 1.9: " .. Six(1, 6))
math.randomseed(1)
print("math.randomseed 1: " .. Six(1, 6))
RandomSeed(7)
print("floats: " .. RandomFloat(0, 1) .. " " .. RandomFloat(10, 20) .. " " .. RandomFloat(5, -5))
EngineQuit()
