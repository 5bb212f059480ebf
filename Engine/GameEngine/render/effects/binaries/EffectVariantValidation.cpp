/*
 * Checks the numbers a loaded variant carries before an effect is built from them.
 * ValidateEffectVariant tests the binary's own indices first, then the variant's platform kind,
 * then the parameter locations of each pass and the sampler states. It stops at the first bad
 * value, which Refuse prints together with the effect name and variance key.
 */
#include "render/effects/binaries/EffectVariantValidation.h"

#include "core/console/ConsoleBase.h"
#include "Platform/gfx/GfxShaderCode.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/parameters/ShaderParameters.h"
#include "render/effects/types/EffectTypes.h"

namespace {

// The result is always false, so a check can report and fail in a single return statement.
bool Refuse(const Z6EffectBinary& binary, const Z6EffectBinaryDataCg& variant, const char* what, int value)
{
    ConsolePrintf(0, "Render", "In Effect %s, variant %08x: %s %d is out of range\n", binary.GetEffectTypeName(),
                  variant.mVariance, what, value);
    return false;
}

bool CheckLocations(const Z6EffectBinary& binary, const Z6EffectBinaryDataCg& variant,
                    const DCArray<Z6EffectBinaryDataCg::ParameterLocation>& locations)
{
    for (const Z6EffectBinaryDataCg::ParameterLocation& location : locations) {
        // The id is tested before anything else because the lookups below take it as their key.
        const int id = location.mParameter;
        if (!IsShaderParameterId(id))
            return Refuse(binary, variant, "parameter id", id);
        if (IsTextureParameter(id)) {
            // For a texture the location is a sampler stage, not a register: 15 and 257 pass, 16
            // and 256 are refused.
            if (!IsEffectSamplerStage(location.mLocation))
                return Refuse(binary, variant, "sampler stage", location.mLocation);
            continue;
        }
        // The sum is made in 64 bits so that a huge location from the file cannot wrap round to a
        // small end. With 512 registers, a three-register parameter fits at 509 (end 512) but not
        // at 510 (end 513).
        const int64_t end = int64_t(location.mLocation) + ParameterRegisterCount(id, variant.mPlatform);
        if (location.mLocation < 0 || end > int64_t(kGfxShaderConstantRegisters))
            return Refuse(binary, variant, "constant register", location.mLocation);
    }
    return true;
}

} // namespace

bool ValidateEffectVariant(const Z6EffectBinary& binary, const Z6EffectBinaryDataCg& variant)
{
    if (!GetEffectTypeInfo(binary.mEffectType))
        return Refuse(binary, variant, "effect type", binary.mEffectType);
    if (binary.mEffectTechnique < 0 || binary.mEffectTechnique >= kEffectQualityLevelCount)
        return Refuse(binary, variant, "quality level", binary.mEffectTechnique);
    // This has to come before the passes, since CheckLocations uses the platform kind to look up
    // register counts.
    if (variant.mPlatform < 0 || variant.mPlatform >= kShaderPlatformKindCount)
        return Refuse(binary, variant, "platform kind", variant.mPlatform);
    for (const Z6EffectBinaryDataCg::Pass& pass : variant.mPasses)
        if (!CheckLocations(binary, variant, pass.mVertexParameters) ||
            !CheckLocations(binary, variant, pass.mFragmentParameters))
            return false;
    for (const Z6EffectBinaryDataCg::SamplerState& state : variant.mSamplerState)
        if (!IsTextureParameter(state.mParameter))
            return Refuse(binary, variant, "sampler-state parameter", state.mParameter);
    return true;
}
