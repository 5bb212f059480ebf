// Stand-ins for the parts of the runtime built after the value bridge
// (docs/stand-ins.md): function references.

#include "script/LUAFunction.h"

void LUAFunction::ReleaseAll() {}
