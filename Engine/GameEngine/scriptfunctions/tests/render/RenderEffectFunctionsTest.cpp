/*
 * Checks the script functions that switch after-effects, mark agents selectable and preload shader
 * variants. The first two are judged by device state and by the flag on an agent's module. For
 * preloading, a fake effect binary is put in the object cache under the name the scripts use; its
 * variants create effects that write their variance to a log when preloaded, so the log shows
 * which variants were chosen and in what order.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "render/aftereffects/AfterEffect.h"
#include "render/effects/binaries/Z6EffectBinary.h"
#include "render/effects/binaries/Z6EffectBinaryData.h"
#include "render/effects/types/EffectTypes.h"
#include "render/tests/effects/PasslessEffect.h"
#include "scene/agents/Agent.h"
#include "scene/Scene.h"
#include "scriptfunctions/tests/render/RenderFunctionTestSupport.h"

namespace renderfn_test {
namespace {

using RenderEffectFunctionsTest = RenderFunctionTest;

// Both values are checked after each step, so a call that disturbed the other setting would be
// caught. A missing argument counts as false and switches the effects off, while the non-numeric
// dim amount keeps 0.25 and prints the only error.
TEST_F(RenderEffectFunctionsTest, AfterEffectsAndTheSelectionDimmingAreSwitched)
{
    const struct {
        const char* call;
        bool on;
        float dim;
    } steps[] = {
        {"RenderAfterEffectsOnOff(false)", false, 0.0f},   {"RenderAfterEffectsOnOff(true)", true, 0.0f},
        {"RenderSetSelectDimAmountAE(0.25)", true, 0.25f}, {"RenderSetSelectDimAmountAE('x')", true, 0.25f},
        {"RenderAfterEffectsOnOff()", false, 0.25f},
    };
    for (const auto& step : steps) {
        Run(step.call);
        EXPECT_EQ(RenderDevice::State().mAfterEffectsOn, step.on) << step.call;
        EXPECT_EQ(RenderDevice::State().mSelectDimAmount, step.dim) << step.call;
    }
    EXPECT_EQ(mCapture.Lines(), (Lines{{0, "ScriptError", "RenderSetSelectDimAmountAE: argument 1 is not a number."}}));
}

// Only an agent that carries the module takes part; none is made.
TEST_F(RenderEffectFunctionsTest, AnAgentsSelectableFlagIsSetOnItsModuleOnly)
{
    Scene& scene = NewScene("hall.scene");
    for (const char* name : {"Door", "Wall"})
        scene.AddAgent(name, Handle<PropertySet>());
    scene.Initialize();
    Ptr<Agent> door = Agent::FindAgent(Symbol("Door"));
    Ptr<Agent> wall = Agent::FindAgent(Symbol("Wall"));
    ASSERT_TRUE(door && wall);
    // Passing true makes the module on the door's node; the wall is deliberately left without one.
    AfterEffect* module = door->GetNode()->GetObjData<AfterEffect>(Symbol(), true);
    ASSERT_NE(module, nullptr);
    mCapture.Clear();

    // The steps share the door's flag. A missing argument clears it, and the number 1 sets it, as
    // Lua counts any number as true. The last two calls pass false for other agents while the flag
    // is true, so a write to the wrong module would show.
    const struct {
        const char* call;
        bool selectable;
    } steps[] = {
        {"RenderSetAgentSelectableAE('Door', true)", true},    {"RenderSetAgentSelectableAE('Door')", false},
        {"RenderSetAgentSelectableAE('Door', 1)", true},       {"RenderSetAgentSelectableAE('Wall', false)", true},
        {"RenderSetAgentSelectableAE('Nobody', false)", true},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(Results("select('#', " + std::string(step.call) + ")"), std::vector<std::string>{"0"}) << step.call;
        EXPECT_EQ(module->IsSelectable(), step.selectable) << step.call;
    }
    // Naming the wall in a call must not have given it a module.
    EXPECT_EQ(AfterEffect::GetFor(*wall), nullptr);
    EXPECT_EQ(mCapture.Lines(), Lines{});
}

// Notes the variance of every effect made ready ahead of its first draw.
class PreloadedEffect : public PasslessEffect {
public:
    // The log is kept by reference, so every effect writes to the test's own vector, which must
    // still exist whenever Preload runs.
    PreloadedEffect(uint32_t variance, std::vector<uint32_t>& log) : PasslessEffect(0, variance), mLog(log) {}
    void Preload() override { mLog.push_back(GetVariance()); }
    std::vector<uint32_t>& mLog;
};

class PreloadVariant : public Z6EffectBinaryData {
public:
    // mVariance belongs to the base class, so it is set in the body; a constructor's initialiser
    // list cannot name an inherited member.
    PreloadVariant(uint32_t variance, std::vector<uint32_t>& log) : mLog(log) { mVariance = variance; }
    // The effect gets this variant's own variance, so a logged number tells which variant the
    // lookup picked.
    Z6Effect* CreateEffect(Z6EffectBinary&) override { return new PreloadedEffect(mVariance, mLog); }
    std::vector<uint32_t>& mLog;
};

TEST_F(RenderEffectFunctionsTest, EachFeatureMaskPreloadsItsVariant)
{
    std::vector<uint32_t> preloaded;
    // The outline pass keeps the post-processing quality bits of a mask.
    auto* binary = static_cast<Z6EffectBinary*>(GetMetaClassDescription<Z6EffectBinary>()->New());
    binary->mEffectType = eEffect_FX_Outline;
    for (uint32_t variance : {0x0u, 0x1000u, 0x2000u})
        binary->AddVariant(new PreloadVariant(variance, preloaded));
    mpEngine->mObjCache.AddObject<Z6EffectBinary>("FX_Outline_Q4.z6fxb", binary);

    // The masks are read as whole numbers. 4096 is 0x1000, '8192 high' gives its leading 8192 or
    // 0x2000, and 4096.9 loses its fraction. A table counts as 0, and so does ' +0x2000', where
    // reading stops at the x. Each mask preloads once, so two zeros log 0x0 twice; with no mask,
    // an unknown name or a nil name nothing is preloaded.
    const struct {
        const char* call;
        std::vector<uint32_t> variances;
    } cases[] = {
        {"RenderPreloadShader('FX_Outline_Q4.z6fxb', 4096, '8192 high', {}, ' +0x2000')", {0x1000, 0x2000, 0x0, 0x0}},
        // The extension is the compiled effect's own.
        {"RenderPreloadShader('FX_Outline_Q4', 4096.9)", {0x1000}},
        {"RenderPreloadShader('FX_Outline_Q4.z6fxb')", {}},
        {"RenderPreloadShader('Missing_Q4', 4096)", {}},
        {"RenderPreloadShader(nil, 4096)", {}},
    };
    for (const auto& c : cases) {
        // The log is emptied for each row, since the same cached binary and its variants serve
        // them all.
        preloaded.clear();
        EXPECT_EQ(Results("select('#', " + std::string(c.call) + ")"), std::vector<std::string>{"0"}) << c.call;
        EXPECT_EQ(preloaded, c.variances) << c.call;
    }
}

} // namespace
} // namespace renderfn_test
