#pragma once

#include "Platform/gfx/GfxResource.h"
#include "Platform/gfx/GfxShaderCode.h"

// A created shader program of either kind; made by CreateVertexShader or
// CreatePixelShader from a GfxShaderCode, and bound by SetVertexShader or
// SetPixelShader (a pixel shader bound as a vertex shader is refused).
class GfxShader : public GfxResource {
public:
    virtual GfxShaderKind GetKind() = 0;
    virtual GfxShaderVersion GetVersion() = 0;
};
