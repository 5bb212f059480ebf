-- Print writes the text of a string or a number as one line: on "ScriptOutput",
-- or on "ScriptError" when the third argument is true; the text "BREAK" is
-- announced on "ScriptError" first. Other values print nothing.
Print("BREAK")
Print(5)
Print({})
Print(nil)
Print(true)
Print()
Print(2.5)
Print("level 3 as an error", 3, true)
Print("level 3 as output", 3)
Print("level 3, not an error", 3, false)
Print("more than three arguments keep the defaults", 3, true, 1)
Print("BREAK", 0, true)
EngineQuit()
