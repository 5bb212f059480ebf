#pragma once

// The chore types' part of the animation library's type registration: the
// chore, its records and containers, the chore handle and its keyframed
// curve, AnimOrChore with its computed value and animated values, and the
// two handle types' rows in the animated values' registration. Runs after
// the animated values' drivers; running it again builds nothing new.
void RegisterChoreTypes();
