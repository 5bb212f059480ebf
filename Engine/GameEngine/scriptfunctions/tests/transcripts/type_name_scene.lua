-- TypeName of a scene handle's script object, which SceneFind returns.
SceneOpen("room.scene")
coroutine.yield()
coroutine.yield()
print("TypeName(SceneFind(\"room.scene\")): " .. TypeName(SceneFind("room.scene")))
EngineQuit()
