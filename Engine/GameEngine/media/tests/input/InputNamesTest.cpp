/*
 * Checks the tables that tie pad buttons to engine input codes, in both directions. One side turns
 * codes into display names, where an engine code's name also lists the pad buttons that give it;
 * the other turns one pad button into the engine events it queues, caught by a recording
 * InputSeam. Both rest on the table that PlatformInputMapper::Initialize sets up, and two tests
 * shut it down midway to show what remains without it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "media/input/InputMapper.h"
#include "media/input/InputNames.h"
#include "media/input/PlatformInputMapper.h"
#include "shell/seams/InputSeam.h"

namespace {

using testing::ElementsAre;

class InputNamesTest : public testing::Test {
protected:
    void SetUp() override { PlatformInputMapper::Initialize(); }
    // Some tests have already called Shutdown by now, so a second call in a row must do no harm.
    void TearDown() override { PlatformInputMapper::Shutdown(); }
};

TEST_F(InputNamesTest, EveryCodeRangeHasItsNameAndThePadButtonsThatGiveIt)
{
    // The rows sit mostly at the edges of ranges, such as 123 for F12 and 124 just past it. 0x1100
    // is a pad button code, which GetKeyName does not know.
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "None"},
        {8, "Backspace"},
        {13, "Return"},
        {47, "Delp"},
        {48, "0"},
        {57, "9"},
        {65, "A"},
        {90, "Z"},
        {96, "NumberPad 0"},
        {105, "NumberPad 9"},
        {106, "NumberPad *"},
        {108, " - UNKNOWN - "},
        {111, "NumberPad /"},
        {112, "F1"},
        {123, "F12"},
        {124, " - UNKNOWN - "},
        {192, "Tilde"},
        {222, "Quote"},
        {223, " - UNKNOWN - "},
        {0x100, "Enter"},
        {0x200, "Button 0 (Xbox A, PS3 Cross)"},
        {0x206, "Button 6 (Xbox Back, Wii Home, PS3 Select)"},
        {0x20B, "Button 11 (Xbox Right Stick, PS3 R3)"},
        {0x20C, "D-Pad Up (Xbox Up, Wii Up, PS3 Up)"},
        {0x20F, "D-Pad Left (Xbox Left, Wii Left, PS3 Left)"},
        {0x300, "Mouse Left Button (Xbox A, Wii A, PS3 Cross)"},
        {0x301, "Mouse Right Button (Xbox B, Wii B, PS3 Circle)"},
        {0x302, "Mouse Middle Button"},
        {0x303, "Mouse X Button"},
        {0x304, "Mouse Double Left Button (IPhone Double Tap)"},
        {0x310, "Mouse Move"},
        {0x320, "Mouse Rollover"},
        {0x322, "Mouse Wheel Down"},
        {0x400, "Left stick move"},
        {0x402, "Trigger move"},
        {0x500, "Gesture 2-Touch Single Tap"},
        {0x502, " - UNKNOWN - "},
        {0x517, "Gesture 2-Touches Swipe Down"},
        {0x519, " 3-Touches Down"},
        {0x1100, " - UNKNOWN - "},
        {-1, " - UNKNOWN - "},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(InputMapper::GetKeyName(code), name) << code;
}

TEST_F(InputNamesTest, WithoutThePlatformMapperNamesCarryNoPadButtons)
{
    PlatformInputMapper::Shutdown();
    EXPECT_EQ(InputMapper::GetKeyName(0x300), "Mouse Left Button");
    EXPECT_EQ(PlatformInputMapper::FindPlatformCodes(0x300).GetSize(), 0);
}

TEST_F(InputNamesTest, PadButtonNamesPerFamily)
{
    // The second hex digit picks the family, and each family is probed one past its last button,
    // as with 0x1110. The engine code 0x200 has no name here.
    const std::vector<std::pair<int, const char*>> cases = {
        {0x1100, "Xbox A"},
        {0x1106, "Xbox Left Trigger"},
        {0x110F, "Xbox Down"},
        {0x1110, " - UNKNOWN - "},
        {0x1200, "Wii A"},
        {0x1204, "Wii +"},
        {0x120C, "Wii Z"},
        {0x120D, " - UNKNOWN - "},
        {0x1300, "PS3 Square"},
        {0x1303, "PS3 Cross"},
        {0x130F, "PS3 Down"},
        {0x1310, " - UNKNOWN - "},
        {0x1400, "IPhone Double Tap"},
        {0x1401, " - UNKNOWN - "},
        {0x200, " - UNKNOWN - "},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(GetPlatformInputName(code), name) << code;
}

// Queued events as the seam receives them.
class QueuedEvents : public InputSeam {
public:
    void QueueRawEvent(int code, int event, float x, float y, Agent* agent, int device, void* data) override
    {
        mEvents.emplace_back(code, event, x, y, agent, device, data);
    }
    std::vector<std::tuple<int, int, float, float, Agent*, int, void*>> mEvents;
    // Declared after mEvents, so the list exists before the seam is installed and outlives it.
    ScopedSeam<InputSeam> mInstall{this};
};

TEST_F(InputNamesTest, OnePadButtonQueuesEachOfItsCodesInTableOrder)
{
    QueuedEvents queued;
    // The address serves only as a recognizable value to compare. It is no mapper, so nothing on
    // the way may dereference it.
    auto* filter = reinterpret_cast<InputMapper*>(&queued);
    PlatformInputMapper::QueuePlatformEvent(0x1100, 1, 0.25f, 0.5f, nullptr, 3, filter);
    EXPECT_THAT(queued.mEvents, ElementsAre(std::make_tuple(0x200, 1, 0.25f, 0.5f, nullptr, 3, filter),
                                            std::make_tuple(0x300, 1, 0.25f, 0.5f, nullptr, 3, filter)));

    queued.mEvents.clear();
    // 0x1200 gives 0x300 alone, 0x1303 gives 0x200 and 0x300, 0x130F gives 0x20D, and 0x1110, past
    // the end of its family, gives nothing: four codes from four calls.
    PlatformInputMapper::QueuePlatformEvent(0x1200, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    PlatformInputMapper::QueuePlatformEvent(0x1303, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    PlatformInputMapper::QueuePlatformEvent(0x130F, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    PlatformInputMapper::QueuePlatformEvent(0x1110, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    std::vector<int> codes;
    for (const auto& event : queued.mEvents)
        codes.push_back(std::get<0>(event));
    EXPECT_THAT(codes, ElementsAre(0x300, 0x200, 0x300, 0x20D));

    // The way back: the buttons that give a code.
    const DArray<int> pads = PlatformInputMapper::FindPlatformCodes(0x204);
    EXPECT_THAT(std::vector<int>(pads.begin(), pads.end()), ElementsAre(0x1104, 0x1204, 0x1304));

    // With the table gone, a button that gave two codes above queues nothing.
    PlatformInputMapper::Shutdown();
    queued.mEvents.clear();
    PlatformInputMapper::QueuePlatformEvent(0x1100, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    EXPECT_TRUE(queued.mEvents.empty());
}

} // namespace
