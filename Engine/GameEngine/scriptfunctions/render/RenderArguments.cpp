#include "scriptfunctions/render/RenderArguments.h"

#include <cmath>
#include <string>

#include "script/state/ScriptConsole.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

bool RenderNumbersGiven(const ScriptFunctionFrame& frame, const char* function, int count)
{
    for (int index = 1; index <= count; ++index) {
        if (frame.IsNumber(index) && std::isfinite(lua_tonumber(frame.L(), index)))
            continue;
        ScriptConsoleWrite(0, "ScriptError",
                           std::string(function) + ": argument " + std::to_string(index) + " is not a number.\n");
        return false;
    }
    return true;
}
