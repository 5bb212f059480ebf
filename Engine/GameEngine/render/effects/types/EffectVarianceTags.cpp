/*
 * Holds one tag for each variance bit from 0 to 25, so an entry's index is its bit number: index
 * 16 is FOG, 0x10000. The span refers to static storage and stays valid after the call.
 */
#include "render/effects/types/EffectFeatures.h"

namespace {

// Bit order. Bits 14 and 15 share "_LQ".
constexpr EffectTag kVarianceTags[] = {
    {eEffectVariance_VNDL, "_VNDL"},   {eEffectVariance_VNSL, "_VNSL"}, {eEffectVariance_VNSH, "_VNSH"},
    {eEffectVariance_VNSSH, "_VNSSH"}, {eEffectVariance_AO, "_AO"},     {eEffectVariance_7SL, "_7SL"},
    {eEffectVariance_6SL, "_6SL"},     {eEffectVariance_5SL, "_5SL"},   {eEffectVariance_4SL, "_4SL"},
    {eEffectVariance_3SL, "_3SL"},     {eEffectVariance_2SL, "_2SL"},   {eEffectVariance_1SL, "_1SL"},
    {eEffectVariance_HQ, "_HQ"},       {eEffectVariance_MQ, "_MQ"},     {eEffectVariance_LQ, "_LQ"},
    {eEffectVariance_ShadowLQ, "_LQ"}, {eEffectVariance_FOG, "_FOG"},   {eEffectVariance_AFOG, "_AFOG"},
    {eEffectVariance_CC, "_CC"},       {eEffectVariance_A, "_A"},       {eEffectVariance_ATST, "_ATST"},
    {eEffectVariance_1SPL, "_1SPL"},   {eEffectVariance_2SPL, "_2SPL"}, {eEffectVariance_3SPL, "_3SPL"},
    {eEffectVariance_MUL, "_MUL"},     {eEffectVariance_DPT, "_DPT"},
};
// The count catches a missing or extra row but not two swapped ones, so bit order must be kept by
// hand.
static_assert(sizeof(kVarianceTags) / sizeof(kVarianceTags[0]) == 26);

} // namespace

std::span<const EffectTag> GetEffectVarianceTags()
{
    return kVarianceTags;
}
