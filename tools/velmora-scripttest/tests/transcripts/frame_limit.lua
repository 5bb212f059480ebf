-- scripttest: --frames 3
-- The script starts before the first frame and resumes once a frame; a run
-- that never quits ends at the frame limit with a line of the runner's.
print("started " .. 1)
_ALERT("an alert line")
for step = 1, 5 do
    coroutine.yield()
    print("resumed " .. step)
end
