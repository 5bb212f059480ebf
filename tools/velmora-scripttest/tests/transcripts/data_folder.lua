-- scripttest: --frames 1
-- "data_folder.data" is the game's data: scripts there load by name. The
-- script gets the run's name and the published function names.
local run = ...
print("name: " .. run.name)
print("functions: " .. type(run.functions))
dofile("helper.lua")
print(Helper())
