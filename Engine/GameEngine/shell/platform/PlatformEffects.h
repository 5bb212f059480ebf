#pragma once

#include <string>
#include <vector>

#include "core/seams/Swappable.h"
#include "Platform/os/SystemMessageBox.h"

// The platform's outside effects: ending the process, modal boxes and
// starting programs. The base class does them for real; tests and the
// script-test runner install their own.
class PlatformEffects : public Swappable<PlatformEffects> {
public:
    // Ends the process at once (the caller has flushed the console and
    // stdio). Should it return (tests), the fatal operation returns too.
    virtual void Exit(int code);
    // Shows one modal box (stderr without a display); returns when it is closed.
    virtual void ShowBox(const char* caption, const char* text, SystemMessageBox::Icon icon);
    // Starts a program with exactly these arguments, no shell.
    virtual bool Spawn(const std::vector<std::string>& argv);
};
