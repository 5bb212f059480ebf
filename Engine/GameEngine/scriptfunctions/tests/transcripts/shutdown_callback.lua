-- The function named by RegisterShutdownCallback runs once when the engine
-- shuts down; naming the empty text clears it.
function OnShutdown()
    print("shutting down")
end
function OnShutdownCleared()
    print("never called")
end

RegisterShutdownCallback("OnShutdownCleared")
RegisterShutdownCallback("")
RegisterShutdownCallback("OnShutdown")
EngineQuit()
