-- scripttest: --frames 10 --engine-channels
-- The classic dialog functions on a resource outside any run: its names by
-- kind, a free text's words without their comments and directions, solo
-- items' user data, exchange counts and notes, exchanges by their own ids,
-- the report of exchanges whose chore is missing, and the background chores
-- of a dialog and a branch.
local function show(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
  print(table.concat(parts, " "))
end
local function list(t)
  if type(t) ~= "table" then return tostring(t) end
  local parts = {}
  for i, v in ipairs(t) do parts[i] = tostring(v) end
  return #t .. ": " .. table.concat(parts, ", ")
end

print("-- names")
show("all:", list(DialogGetAllNames("talk")))
for _, kind in ipairs({ "interactive", "SOLO", "Text", "", "items" }) do
  show(kind .. ":", list(DialogGetAllNames("talk", kind)))
end
show("three arguments keep every kind:", list(DialogGetAllNames("talk", "solo", "x")))
show("no resource:", DialogGetAllNames("nothing"), DialogGetAllNames("nothing", "solo"))

print("-- texts")
show("[" .. DialogGetText("talk", "sign") .. "]", "[" .. DialogGetText("talk", "Plaque") .. "]",
     "[" .. DialogGetText("talk", "Blank") .. "]", "[" .. DialogGetText("talk", "nothing") .. "]",
     "[" .. DialogGetText("nothing", "Sign") .. "]")

print("-- solo items")
show("user data:", DialogGetSoloItemUserdata("talk", "shout") == StringToSymbol("shout_tag"),
     "not available:", DialogGetSoloItemUserdata("talk", "Whisper"), "missing:", DialogGetSoloItemUserdata("talk", "x"))
show("exchanges:", DialogGetSoloItemNumExchanges("talk", "Shout"), DialogGetSoloItemNumExchanges("talk", "Whisper"),
     DialogGetSoloItemNumExchanges("talk", "Quiet"), DialogGetSoloItemNumExchanges("talk", "x"),
     DialogGetSoloItemNumExchanges("nothing", "Shout"))
for _, note in ipairs(DialogGetSoloItemNotes("talk", "Shout")) do
  show("note:", note.category, note.text, note.author)
end
show("no notes:", list(DialogGetSoloItemNotes("talk", "Quiet")), "missing:", select('#', DialogGetSoloItemNotes("talk", "x")),
     select('#', DialogGetSoloItemNotes("nothing", "Shout")))

print("-- exchanges by their own ids")
for id = 0, 40 do
  local lines = DialogExchangeGetNumLines("talk", id)
  if lines then
    local chore = DialogExchangeGetChore("talk", id)
    show("exchange", id, "lines", lines, "chore", chore ~= nil)
  end
end
show("no resource:", DialogExchangeGetNumLines("nothing", 5), DialogExchangeGetChore("nothing", 5))

print("-- missing chores")
for _, line in ipairs(DialogGetMissingChores("talk")) do
  print(line)
end
show("no resource:", select('#', DialogGetMissingChores("nothing")))

print("-- background chores")
DialogSetDialogBackgroundChore("talk", "Farewell", "wave")
DialogSetBranchBackgroundChore("talk", "greeting", "garden", "wave.chore")
DialogSetDialogBackgroundChore("talk", "Greeting", "missing")
DialogSetBranchBackgroundChore("talk", "Greeting", "nowhere", "wave")
DialogSetBranchBackgroundChore("nothing", "Greeting", "Garden", "wave")
show("done")
EngineQuit()
