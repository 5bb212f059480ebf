#include "scriptfunctions/render/RenderArguments.h"

#include <string>

#include "script/state/ScriptConsole.h"
#include "scriptfunctions/ScriptFunctionFrame.h"

bool RenderNumbersGiven(const ScriptFunctionFrame& frame, const char* function, int count)
{
    for (int index = 1; index <= count; ++index) {
        if (!frame.IsNumber(index)) {
            ScriptConsoleWrite(0, "ScriptError",
                               std::string(function) + ": argument " + std::to_string(index) + " is not a number.\n");
            return false;
        }
        // The rule of every stored number; each setting holds its own range
        // after this.
        frame.StoredNumber(index, ScriptNumbers::kFinite);
        if (frame.Refused())
            return false;
    }
    return true;
}
