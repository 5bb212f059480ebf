-- scripttest: --frames 5
-- Paths split as the file system splits names ('\' first, else '/'), and
-- names compare by their key, whatever the letter case.
local function show(label, ...)
  local parts = { label, "->", select('#', ...) .. ":" }
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    if type(v) == "string" then
      v = '"' .. v .. '"'
    end
    parts[#parts + 1] = tostring(v)
  end
  print(table.concat(parts, " "))
end

local calls = {
  { [[StringPath('a\b\c.txt')]], function() return StringPath("a\\b\\c.txt") end },
  { "StringPath('c.txt')", function() return StringPath("c.txt") end },
  { "StringPath('a/b/c.txt')", function() return StringPath("a/b/c.txt") end },
  { [[StringPath('a/b\c/d.txt')]], function() return StringPath("a/b\\c/d.txt") end },
  { "StringPath()", function() return StringPath() end },
  { [[StringFilename('a\b\c.txt')]], function() return StringFilename("a\\b\\c.txt") end },
  { "StringFilename('c.txt')", function() return StringFilename("c.txt") end },
  { "StringFilename('a/b/')", function() return StringFilename("a/b/") end },
  { "StringFilename(12)", function() return StringFilename(12) end },
  { "SymbolCompare('Door', 'DOOR')", function() return SymbolCompare("Door", "DOOR") end },
  { "SymbolCompare('Door', 'Doors')", function() return SymbolCompare("Door", "Doors") end },
  { "SymbolCompare(StringToSymbol('door'), 'Door')", function() return SymbolCompare(StringToSymbol("door"), "Door") end },
  { "SymbolStringCompare(StringToSymbol('door'), 'Door')",
    function() return SymbolStringCompare(StringToSymbol("door"), "Door") end },
  { "SymbolStringCompare('door', 'window')", function() return SymbolStringCompare("door", "window") end },
  { "SymbolCompare('door', {})", function() return SymbolCompare("door", {}) end },
}
for _, call in ipairs(calls) do
  show(call[1], call[2]())
end
