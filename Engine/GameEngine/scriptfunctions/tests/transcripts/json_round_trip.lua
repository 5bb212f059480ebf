-- JSON cannot hold NaN or the infinities: HttpToJson writes them as null in
-- their own place, so every text it writes parses again with HttpParseJson,
-- and every other key keeps its own value. (A null element of an array adds
-- no entry when parsed, so the elements after it move up.)
local nan, inf = 0/0, 1/0

local function Flat(text)
    return (string.gsub(text, "[\n\t]", ""))
end

-- The value at a dotted path of the parsed table, as text.
local function At(t, path)
    local value = t
    for part in string.gmatch(path, "[^.]+") do
        if type(value) ~= "table" then
            return "(none)"
        end
        value = value[tonumber(part) or part]
    end
    return tostring(value)
end

local cases = {
    { "NaN in an object", { a = nan, b = "x", c = "y" }, { "a", "b", "c" } },
    { "infinity alone in an object", { a = inf }, { "a" } },
    { "minus infinity beside numbers", { low = -inf, n = 4, t = true }, { "low", "n", "t" } },
    { "nested objects", { outer = { p = nan, q = "kept", deeper = { r = inf, s = 9 } }, z = "last" },
      { "outer.p", "outer.q", "outer.deeper.r", "outer.deeper.s", "z" } },
    { "arrays", { list = { inf, 7, -inf, 8 }, words = { "one", nan, "three" } },
      { "list.1", "list.2", "list.3", "words.1", "words.2", "words.3" } },
    { "an array of objects", { { v = nan, w = 1 }, { v = 2, w = -inf } }, { "1.v", "1.w", "2.v", "2.w" } },
}
for _, case in ipairs(cases) do
    local name, value, paths = case[1], case[2], case[3]
    local parsed = HttpParseJson(HttpToJson(value))
    local shown = {}
    for i, path in ipairs(paths) do
        shown[i] = path .. "=" .. (parsed and At(parsed, path) or "(no parse)")
    end
    print(name .. ": " .. type(parsed) .. ": " .. table.concat(shown, " "))
end

-- Alone, and in an array, the text as written.
print(Flat(HttpToJson(nan)) .. " " .. Flat(HttpToJson(-inf)) .. " " .. Flat(HttpToJson({ 1, nan, 3 })))
EngineQuit()
