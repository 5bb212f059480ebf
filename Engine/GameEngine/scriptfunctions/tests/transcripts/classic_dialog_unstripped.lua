-- scripttest: --frames 10
-- With "Strip director's comments" off a free text keeps its comments and
-- directions.
print("[" .. DialogGetText("talk", "Sign") .. "]")
print("[" .. DialogGetText("talk", "Plaque") .. "]")
EngineQuit()
