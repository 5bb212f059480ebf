-- Run by the start-up itself (the preference "Project Script"): the start-up
-- never finishes, so the test can kill it at a known step.
print("Hang fixture: hanging.")
while true do
end
