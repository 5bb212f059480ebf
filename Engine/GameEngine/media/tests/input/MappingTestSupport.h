/*
 * Builds an event mapping in one call, with a controller of -1, no override, unless the test
 * passes one.
 */
#pragma once

#include "media/input/InputMapper.h"

namespace input_test {

inline InputMapper::EventMapping Mapping(int code, int event, const char* function, int controller = -1)
{
    InputMapper::EventMapping mapping;
    mapping.mInputCode = code;
    mapping.mEvent = event;
    mapping.mScriptFunction = function;
    mapping.mControllerIndexOverride = controller;
    return mapping;
}

} // namespace input_test
