-- Input mappers by name: a name that is no file is an empty mapper. Active at
-- once, listed from the next frame; handlers activate and deactivate; mapping
-- edits (an index out of range changes nothing and says so); queued events
-- within the code range reach the mapping's function; code names.
local function Show(...)
    local parts = {}
    for i = 1, select("#", ...) do
        parts[i] = tostring((select(i, ...)))
    end
    print(table.concat(parts, " "))
end

local keys = "keys.imap"
local pad = "pad.imap"

function OnKey(e)
    Show("OnKey", e.code, e.type, e.controller, "[" .. e.agentName .. "]")
end
function OnOther(e)
    Show("OnOther", e.code, e.type, e.controller)
end

Show("inactive", InputMapperIsActive(keys))
InputMapperActivate(keys)
Show("active at once", InputMapperIsActive(keys), #InputMapperGetActiveMapperNames())
Sleep(0.1)
local names = InputMapperGetActiveMapperNames()
Show("listed from the next frame", #names, names[1])

InputMapperAddEvent(keys, 65, 0, "OnKey")
InputMapperAddEvent(keys, 66, 1, "OnOther(x)", 7)
InputMapperAddEvent(keys)
InputMapperQueueEvent(65, 0)
InputMapperQueueEvent(66, 1)
InputMapperQueueEvent(0, 0)
InputMapperQueueEvent(1027, 0)
Sleep(0.1)

InputMapperSetCallback(keys, 1, "OnKey(agent)")
InputMapperSetInput(keys, 1, 67)
InputMapperSetEvent(keys, 1, 0)
InputMapperSetControllerOverride(keys, 1, -1)
InputMapperSetInput(keys, 9, 68)
InputMapperDeleteEvent(keys, 0)
InputMapperQueueEvent(65, 0)
InputMapperQueueEvent(67, 0)
Sleep(0.1)
InputMapperDeleteEvent(keys, 99)
InputMapperDeleteEvent(keys, 99)
InputMapperDeleteEvent(keys, 0)
InputMapperQueueEvent(67, 0)
Sleep(0.1)

local handler = {name = "handler"}
function handler:OnPad(e)
    Show("handler", self.name, e.code)
end
InputMapperAddEvent(pad, 1026, 0, "OnPad")
InputMapperAddHandler(pad, handler)
InputMapperAddHandler(pad, nil)
Show("a handler activates", InputMapperIsActive(pad))
Sleep(0.1)
names = InputMapperGetActiveMapperNames()
Show("both listed", #names, names[1], names[2])
InputMapperQueueEvent(1026, 0)
Sleep(0.1)
InputMapperRemoveHandler(pad, {})
Show("another table removes nothing", InputMapperIsActive(pad))
InputMapperRemoveHandler(pad, handler)
Show("the last handler gone", InputMapperIsActive(pad))

InputMapperActivate(keys, false)
Show("activate with false", InputMapperIsActive(keys))
InputMapperActivate(keys)
InputMapperDeactivateAll()
Show("pending stays active", InputMapperIsActive(keys))
InputMapperClear(keys)
InputMapperDeactivate(keys)
Show("deactivated", InputMapperIsActive(keys))

Show(InputGetInputCodeName(8), InputGetInputCodeName(768), InputGetInputCodeName(5000))
Show("platform", IsJoystickXbox(), InputPCMouseButtonsAreSwapped(), InputPCIsVKeyPressed(65))
InputEnableNunchuk(true)
InputSetVibration(0.5, true, 2)
EngineQuit()
