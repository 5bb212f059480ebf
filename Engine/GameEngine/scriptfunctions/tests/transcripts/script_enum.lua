-- ScriptEnumSetValues defines the type "ScriptEnum:" .. name once, silently
-- and with no result; a second definition of the same name changes nothing,
-- and value names that are no strings are taken as empty names.
print("first definition: " .. select("#", ScriptEnumSetValues("Mood", "happy", "sad")) .. " results")
print("second definition: " .. select("#", ScriptEnumSetValues("Mood", "angry")) .. " results")
print("odd values: " .. select("#", ScriptEnumSetValues("Odd", 5, {}, nil, "last")) .. " results")
print("no name: " .. select("#", ScriptEnumSetValues()) .. " results")
EngineQuit()
