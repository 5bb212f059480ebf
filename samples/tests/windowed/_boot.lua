-- Boots and stays until its window is closed: the windowed test closes it
-- once the window is shown, so no wait of the game's own races the test.
print("Window fixture: the boot script runs.")
