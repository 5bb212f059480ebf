#include "scene/modules/Trigger.h"

// No trigger exists yet, so none holds an agent.
void Trigger::ClearAllInsideLists() {}
