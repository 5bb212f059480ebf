#pragma once

// The process-wide switch that puts "Style Idles On" under the game's own
// control: while it is on, nothing in the engine writes that key. Off at
// start. Main thread only.
bool IsStyleIdleManualControl();
void SetStyleIdleManualControl(bool on);
