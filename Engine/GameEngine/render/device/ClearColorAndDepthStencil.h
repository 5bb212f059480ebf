#pragma once

struct Color;

// The bound render target in `color` and the bound depth buffer (depth 1,
// stencil 0) in one clear of the device. The caller makes sure the depth
// buffer is at least the target's size: a device cuts a clear to its
// smallest attachment.
void ClearColorAndDepthStencil(const Color& color);
