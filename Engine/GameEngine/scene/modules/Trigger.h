#pragma once

// Trigger volumes: agents whose boxes report the selectable agents that
// enter and leave them. What scenes need of them so far.
class Trigger {
public:
    // Every trigger forgets the agents it holds inside, with no exit calls
    // (all scenes are being removed).
    static void ClearAllInsideLists();
};
