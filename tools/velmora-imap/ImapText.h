#pragma once

#include <string>

class InputMapper;

// The text form of an input mapper's mappings, one a line:
//     CODE EVENT FUNCTION [CONTROLLER]
// CODE is a number (decimal or 0x hex) or the code's name ("Mouse Left
// Button", quoted when it holds blanks); EVENT a number, "press" (0) or
// "release" (1); FUNCTION the script function, "" for none; CONTROLLER the
// controller override, -1 when left out. Blanks separate the fields, "#"
// starts a comment. False, with the line and the reason in `error`, for
// anything else.
bool BuildInputMapperFromText(const std::string& text, InputMapper& mapper, std::string& error);
