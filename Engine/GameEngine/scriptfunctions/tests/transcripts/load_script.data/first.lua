print("first.lua must not run: a later request replaced it")
