-- scripttest: --engine-channels
-- The run's temporary folder reads "<run>" in every line, and a file the
-- script writes into the game's data lands in the run's copy of it.
print("created: " .. tostring(SceneCreate("made.scene")))
EngineQuit()
