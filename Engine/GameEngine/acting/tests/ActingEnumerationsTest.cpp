/*
 * Checks how the acting enumerations convert through the general meta operations: from a name,
 * from an int and back to a name. Three static helpers pick the class description from the type of
 * the value passed in, so a test deals with enumeration values alone. The tests then look at the
 * result code, the stored number and the console lines, since a refused name must leave the value
 * alone and report itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "acting/palettes/ActingPaletteClass.h"
#include "acting/tests/ActingTestSupport.h"
#include "meta/MetaOperationRequests.h"

namespace acting_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The acting enumerations convert from int and from their names, exactly.
class ActingEnumerationsTest : public ActingTest {
protected:
    template <class E>
    static MetaOpResult FromText(E& value, const char* text)
    {
        String input(text);
        return PerformMetaOperation(&value, GetMetaClassDescription<E>(), nullptr, eMetaOpFromString, nullptr, &input);
    }
    // The operation gets an untyped address together with the description that says an int lies
    // there. Both belong to this call, so the info must not be kept after it.
    template <class E>
    static MetaOpResult FromInt(E& value, int number)
    {
        ConvertFromInfo info;
        info.mpFromObject = &number;
        info.mpFromObjDescription = GetMetaClassDescription<int>();
        return PerformMetaOperation(&value, GetMetaClassDescription<E>(), nullptr, eMetaOpConvertFrom, nullptr, &info);
    }
    // The operation's result is not handed on; callers judge by the text alone.
    template <class E>
    static std::string ToText(E& value)
    {
        String text;
        PerformMetaOperation(&value, GetMetaClassDescription<E>(), nullptr, eMetaOpToString, nullptr, &text);
        return text.c_str();
    }
};

TEST_F(ActingEnumerationsTest, NamesConvertBothWays)
{
    ActingPalette::EnumActiveDuring during;
    EXPECT_EQ(FromText(during, "listening"), eMetaOp_Succeed);
    EXPECT_EQ(during.mVal, 3);
    // Starts from the stored 3 and not from the text given above, so the two directions are
    // checked against each other.
    EXPECT_EQ(ToText(during), "listening");
    ActingPalette::EnumEndRelativeTo relative;
    EXPECT_EQ(FromText(relative, "transition"), eMetaOp_Succeed);
    EXPECT_EQ(relative.mVal, 3);
    EXPECT_EQ(ToText(relative), "transition");
    ActingPaletteGroup::EnumIdleTransition idle;
    EXPECT_EQ(FromText(idle, "transitionEaseInOut"), eMetaOp_Succeed);
    EXPECT_EQ(idle.mVal, 2);
    EXPECT_EQ(ToText(idle), "transitionEaseInOut");
    EnumeTangentModes tangent;
    EXPECT_EQ(FromText(tangent, "eTangentFlat"), eMetaOp_Succeed);
    EXPECT_EQ(tangent.mVal, 4);
    EXPECT_THAT(Texts(), IsEmpty());
}

// No name is involved: the number given is the number stored.
TEST_F(ActingEnumerationsTest, IntsConvertWhateverTheirValue)
{
    ActingPalette::EnumActiveDuring during;
    EXPECT_EQ(FromInt(during, 1), eMetaOp_Succeed);
    EXPECT_EQ(during.mVal, 1);
    ActingPaletteGroup::EnumIdleTransition idle;
    EXPECT_EQ(FromInt(idle, 3), eMetaOp_Succeed);
    EXPECT_EQ(idle.mVal, 3);
    ActingPalette::EnumEndRelativeTo relative;
    EXPECT_EQ(FromInt(relative, 2), eMetaOp_Succeed);
    EXPECT_EQ(relative.mVal, 2);
}

TEST_F(ActingEnumerationsTest, AnUnknownNameIsRefusedWithItsLine)
{
    EnumeTangentModes tangent;
    // Set beforehand so that a refused name can be seen to leave the value untouched.
    tangent.mVal = 2;
    // Differs from the valid "eTangentFlat" in the case of one letter, so names match by exact
    // case.
    EXPECT_EQ(FromText(tangent, "eTangentflat"), eMetaOp_Fail);
    EXPECT_EQ(tangent.mVal, 2);
    ActingPalette::EnumActiveDuring during;
    EXPECT_EQ(FromText(during, "Talking"), eMetaOp_Fail);
    // during was never assigned, so 2 is the value it was constructed with, still there after the
    // refusal.
    EXPECT_EQ(during.mVal, 2);
    // One line for each refusal, in call order, with the enumeration's name unqualified and the
    // rejected text in quotes.
    EXPECT_THAT(Texts(),
                ElementsAre("MetaOperation_FromString: EnumeTangentModes - Enum value \"eTangentflat\" not found!",
                            "MetaOperation_FromString: EnumActiveDuring - Enum value \"Talking\" not found!"));
}

} // namespace
} // namespace acting_test
