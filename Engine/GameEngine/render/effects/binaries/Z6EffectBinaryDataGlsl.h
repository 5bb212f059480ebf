#pragma once

#include "render/effects/binaries/Z6EffectBinaryData.h"

// The variant our own effects are stored as: the passes of the bytecode kind,
// stored the same way, with GLSL text as each pass's programs (the form
// GfxShaderCode.h describes). Made by velmora-fxc.
class Z6EffectBinaryDataGlsl : public Z6EffectBinaryDataCg {
public:
    Z6Effect* CreateEffect(Z6EffectBinary& binary) override;
    MetaClassDescription* GetMetaClassDescription() override;
    bool Serialize(MetaStream& stream) override;

    // Described as the bytecode kind is: the base's members and nothing more.
    static const char* GetMetaTypeName() { return "Z6EffectBinaryDataGlsl"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* description);
};
