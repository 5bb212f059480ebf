#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/controllers/PlaybackController.h"
#include "containers/Callbacks.h"
#include "core/object/FunctionBase.h"
#include "Install/EngineInstall.h"
#include "resource/Ptr.h"
#include "support/ConsoleCapture.h"

namespace animation_test {

// A callback that runs a function of the fixture's choice with the
// controller it is called with.
template <class F>
class ControllerCall : public FunctionBase {
public:
    explicit ControllerCall(F function) : mFunction(function) {}
    bool IsEqual(const FunctionBase* other) const override { return other == this; }
    void Call(void* value, MetaClassDescription* type) override
    {
        EXPECT_EQ(type, GetMetaClassDescription<PlaybackController>());
        mFunction(static_cast<PlaybackController*>(value));
    }

private:
    F mFunction;
};

template <class F>
void AddCall(Callbacks& callbacks, F function)
{
    callbacks.Add(new ControllerCall<F>(function));
}

// Controllers on a fake clock: each Frame() is one engine frame of a fixed
// step. The fixture references the controllers it makes; after the test
// they are ended and every controller must be gone.
class ControllerTest : public testing::Test {
protected:
    static constexpr float kStep = 0.25f;

    void TearDown() override
    {
        mControllers.clear();
        // Ending everything also takes the children off their parents.
        PlaybackController::EndAll();
        EXPECT_EQ(PlaybackController::GetCount(), 0);
    }

    // A new controller the fixture references.
    PlaybackController* New(float length = 1.0f, uint32_t flags = 0)
    {
        PlaybackController* controller = PlaybackController::Create();
        controller->SetLength(length);
        controller->mFlags |= flags;
        mControllers.emplace_back(controller);
        return controller;
    }

    static void Frame(float step = kStep) { PlaybackController::UpdateAll(step, step); }

    // Appends "<tag>" to the log when the list is called.
    void Log(Callbacks& callbacks, const std::string& tag)
    {
        AddCall(callbacks, [this, tag](PlaybackController*) { mLog.push_back(tag); });
    }

    std::vector<std::string> ConsoleTexts() const
    {
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            texts.push_back(line.text);
        return texts;
    }

    EngineInstallWithTypes<EngineLibrary::eAnimation> mEngine;
    velmora_test::ConsoleCapture mCapture;
    std::vector<Ptr<PlaybackController>> mControllers;
    std::vector<std::string> mLog;
};

} // namespace animation_test
