#pragma once

#include <cstdio>

// A modal message box with an OK button, through SDL. Without a display (no
// X11 or Wayland display named, or SDL told to use its dummy or offscreen
// video driver) or when SDL cannot show one, the caption and text go to the
// fallback stream instead, as one block ending with a line feed. Main thread.
namespace SystemMessageBox {

enum class Icon { Error, Warning, Information };

// True when a box was shown; false when the text went to the fallback stream.
bool Show(const char* caption, const char* text, Icon icon, FILE* fallback = stderr);

// Whether a box can be shown at all (the rule above).
bool HasDisplay();

} // namespace SystemMessageBox
