-- An agent's local position: read, set from a table or a string, a position
-- that cannot be read (the origin), a bone that is not there, and agents
-- that are not there.
local function show(what, v)
    if v == nil then
        print(what .. ": nil")
    else
        print(string.format("%s: %g %g %g", what, v.x, v.y, v.z))
    end
end

function Opened()
    print("yard open")
end
SceneOpen("yard", "Opened")
Yield()

show("crate", AgentGetPos("crate"))
show("barrel", AgentGetPos("barrel"))
AgentSetPos("crate", {x = -1.5, y = 0, z = 4})
show("crate moved", AgentGetPos("crate"))
show("by its table", AgentGetPos(SceneGetAgents("yard")[2]))
AgentSetPos("barrel", "0.5,0.25,2")
show("barrel from text", AgentGetPos("barrel"))
AgentSetPos("barrel", true)
show("barrel from junk", AgentGetPos("barrel"))
show("a bone of an agent without a skeleton", AgentGetPos("crate", "head"))
show("the root by an empty name", AgentGetPos("crate", ""))
show("nobody", AgentGetPos("nobody"))
AgentSetPos("nobody", {x = 1, y = 1, z = 1})
show("crate after nobody moved", AgentGetPos("crate"))
EngineQuit()
