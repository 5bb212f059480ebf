/*
 * Checks how a named enum wrapper, a struct around one int, is described and how the meta
 * operations treat it. Weather supplies its own type name, value names and description, and
 * RunOperation sends one operation to it without a fallback handler, so what succeeds there comes
 * from the handlers the description carries. The tests go from the shape of the description to
 * text and conversion, and end with the stored bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "meta/EnumBase.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaScalarOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "support/ConsoleCapture.h"

namespace {

struct Weather : EnumBase {
    int mVal = 0;

    static constexpr const char* kEnumMessageName = "EnumWeather";
    static const char* GetMetaTypeName() { return "MetaTest::EnumWeather"; }
    static MetaClassDescription* DescribeMetaClass(MetaClassDescription* d)
    {
        // The records are static because the description still links to them after this call
        // returns; the first test reads one through GetEnumValues.
        static MetaEnumDescription sNames[2];
        static const char* const kNames[] = {"sunny", "rainy"};
        static const int32_t kValues[] = {1, 2};
        EnumWrapperDescriber<Weather>::Describe(d, sNames, kNames, kValues, 2);
        return d;
    }
};

MetaOpResult RunOperation(Weather& w, int id, void* userData)
{
    // The null before userData is the fallback handler. An operation the type has no handler for
    // then returns eMetaOp_NotImplemented.
    return PerformMetaOperation(&w, GetMetaClassDescription<Weather>(), nullptr, id, nullptr, userData);
}

} // namespace

TEST(EnumBaseTest, WrapperDescriptionAndOperations)
{
    MetaClassDescription* type = GetMetaClassDescription<Weather>();
    // The getter sets the initialized bit itself, so it is masked out before the comparison.
    EXPECT_EQ(type->mFlags & ~uint32_t(eMetaClass_Initialized), 0x8008u);
    std::vector<int> ids;
    for (MetaOperationDescription* op = type->mFirstOperation; op; op = op->mNext)
        ids.push_back(op->mId);
    // Serialize is absent from this list, so storing a Weather depends on the handler the caller
    // passes.
    EXPECT_EQ(ids, (std::vector<int>{eMetaOpToString, eMetaOpFromString, eMetaOpConvertFrom}));
    EXPECT_EQ(type->mFirstMember->GetEnumValues()->mValue, 2); // the last added comes first

    MetaClassDescription* base = GetMetaClassDescription<EnumBase>();
    EXPECT_EQ(base->mFlags & ~uint32_t(eMetaClass_Initialized), 0x21u);
    // C++ gives an empty class a size of one byte.
    EXPECT_EQ(base->mSize, 1u);
    EXPECT_EQ(base->mFirstMember, nullptr);
}

TEST(EnumBaseTest, TextAndConversionsNameTheWrapper)
{
    velmora_test::ConsoleCapture capture;
    Weather w;
    String text("rainy");
    EXPECT_EQ(RunOperation(w, eMetaOpFromString, &text), eMetaOp_Succeed);
    EXPECT_EQ(w.mVal, 2);
    String out;
    EXPECT_EQ(RunOperation(w, eMetaOpToString, &out), eMetaOp_Succeed);
    EXPECT_STREQ(out.c_str(), "rainy");

    // Names match with case: "Rainy" does not find "rainy".
    String wrong("Rainy");
    EXPECT_EQ(RunOperation(w, eMetaOpFromString, &wrong), eMetaOp_Fail);
    // 0 is neither 1 nor 2, so no name fits it.
    w.mVal = 0;
    EXPECT_EQ(RunOperation(w, eMetaOpToString, &out), eMetaOp_Fail);
    // Both failures print in call order and name the type by kEnumMessageName, not by its
    // registered name.
    EXPECT_EQ(capture.Text(), "MetaOperation_FromString: EnumWeather - Enum value \"Rainy\" not found!\n"
                              "MetaOperation_Totring: EnumWeather - Value \"0\" not found!\n");

    // Any int converts, also one without a name; nothing else does.
    int number = 7;
    float notInt = 1.0f;
    ConvertFromInfo info;
    info.mpFromObject = &number;
    info.mpFromObjDescription = GetMetaClassDescription<int>();
    EXPECT_EQ(RunOperation(w, eMetaOpConvertFrom, &info), eMetaOp_Succeed);
    EXPECT_EQ(w.mVal, 7);
    info.mpFromObject = &notInt;
    info.mpFromObjDescription = GetMetaClassDescription<float>();
    EXPECT_EQ(RunOperation(w, eMetaOpConvertFrom, &info), eMetaOp_NotImplemented);
    // The refused float leaves the earlier 7 in place.
    EXPECT_EQ(w.mVal, 7);
}

TEST(EnumBaseTest, StoredAsTheIntAlone)
{
    RegisterScalarSerialize();
    Weather w;
    w.mVal = 2;
    MetaStreamMemory writer;
    // The same request fails without a handler and succeeds with MetaOperation_Serialize as the
    // fallback.
    EXPECT_EQ(RunOperation(w, eMetaOpSerialize, &writer), eMetaOp_NotImplemented);
    EXPECT_EQ(PerformMetaOperation(&w, GetMetaClassDescription<Weather>(), nullptr, eMetaOpSerialize,
                                   &MetaOperation_Serialize, &writer),
              eMetaOp_Succeed);
    // The int 2 in little-endian order, with no name or size in front.
    EXPECT_EQ(writer.GetBytes(), (std::vector<uint8_t>{2, 0, 0, 0}));
}
