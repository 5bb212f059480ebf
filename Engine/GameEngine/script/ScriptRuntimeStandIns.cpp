// Stand-ins for the parts of the runtime built after the calls into scripts
// (docs/stand-ins.md): function references.

#include "script/LUAFunction.h"

void LUAFunction::ReleaseAll() {}
