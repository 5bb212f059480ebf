-- scripttest: --frames 300
-- The dialog callbacks as the classic dialog system calls them, on the
-- keeper's solo item: both item-begin functions run, in the order they were
-- set; the second dialog-begin function replaces the first; a name without
-- a function is taken without a word and calls nothing, even once the
-- function is defined.
function First(id) print("an item begins: the first function (run " .. id .. ")") end
function Second(id) print("an item begins: the second function (run " .. id .. ")") end
function Replaced(id) print("a dialog begins: the replaced function (never)") end
function Replacing(id) print("a dialog begins: the second function (run " .. id .. ")") end

DialogUISetItemBeginCallback("First")
DialogUISetItemBeginCallback("DefinedLater")
DialogUISetItemBeginCallback("Second")
function DefinedLater(id) print("an item begins: a function defined after its setter (never)") end
DialogUISetDlgBeginCallback("Replaced")
DialogUISetDlgBeginCallback("Replacing")

local opened = false
function Opened() opened = true end
SceneOpen("Hall", "Opened")
while not opened do
  Yield()
end
DialogRunAndWait("classic", "keeper_nods")
print("the nod is over")
EngineQuit()
