/*
 * Holds the descriptions of the enum wrappers to a table of expected names and numbers. A row
 * gives a wrapper's type name, the name its console messages use, a function that fetches its
 * description, and its values in list order. The four tests loop over the table and put the type
 * name in the failure trace. They read the description's lists directly, or run its operations
 * through one helper on a plain 32-bit integer that stands for the wrapper. A value added to a
 * wrapper needs its row changed here too, at the right place in the order.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "acting/palettes/ActingPalette.h"
#include "acting/palettes/ActingPaletteGroup.h"
#include "animation/chores/Chore.h"
#include "animvalues/keyframes/EnumeTangentModes.h"
#include "dialog/elements/DialogItem.h"
#include "dlg/criteria/DlgNodeCriteria.h"
#include "meta/MetaOperationRequests.h"
#include "meta/MetaOperations.h"
#include "navigation/cameras/NavCamEnumMode.h"
#include "renderobjects/mesh/BlendMode.h"
#include "support/ConsoleCapture.h"
#include "typedesc/movie/MovieCaptureInfo.h"

namespace {

using Names = std::vector<std::pair<std::string, int>>;

// One row of the table. The description is held as a function pointer, so filling the table
// fetches no description; a test does that when it reaches the row.
struct Wrapper {
    const char* mTypeName;
    // The name in the console lines, without the enclosing class: "NavCam::EnumMode" reports as
    // "EnumMode". BlendMode and EnumeTangentModes have no enclosing scope, so their two names are
    // the same.
    const char* mMessageName;
    MetaClassDescription* (*mDescription)();
    Names mHeadFirst; // the named values as the list runs, from its head
};

template <class W>
MetaClassDescription* Describe()
{
    return GetMetaClassDescription<W>();
}

// Every wrapper the engine describes. Each list is the reverse of the order in
// which its values are added, since each is added at the head.
const std::vector<Wrapper>& Wrappers()
{
    // Built on the first call and shared by the tests. Order within a row counts, since the lists
    // are compared as vectors: NavCam::EnumMode has to run from 8 down to 1.
    static const std::vector<Wrapper> sWrappers = {
        {"NavCam::EnumMode",
         "EnumMode",
         &Describe<NavCamEnumMode>,
         {{"eDynamicConversationCamera", 8},
          {"eScenePosition", 7},
          {"eAnimation_Pos_ProceduralLookAt", 6},
          {"eAnimation_Time", 5},
          {"eAnimation_Track", 4},
          {"eOrbit", 3},
          {"eLookAt", 2},
          {"eNone", 1}}},
        {"MovieCaptureInfo::EnumCompressorType",
         "EnumCompressorType",
         &Describe<MovieCaptureInfo::EnumCompressorType>,
         {{"IV50", 5}, {"MSVC", 4}, {"IV32", 3}, {"CVID", 2}, {"Uncompressed", 1}}},
        {"DlgNodeCriteria::EnumTestT",
         "EnumTestT",
         &Describe<DlgNodeCriteria::EnumTestT>,
         {{"eForbidden", 2}, {"eRequired", 1}}},
        {"DlgNodeCriteria::EnumThresholdT",
         "EnumThresholdT",
         &Describe<DlgNodeCriteria::EnumThresholdT>,
         {{"eAll", 2}, {"eAny", 1}}},
        {"DlgNodeCriteria::EnumDefaultResultT",
         "EnumDefaultResultT",
         &Describe<DlgNodeCriteria::EnumDefaultResultT>,
         {{"eDefaultToNotPass", 2}, {"eDefaultToPass", 1}}},
        {"Chore::EnumExtentsMode",
         "EnumExtentsMode",
         &Describe<Chore::EnumExtentsMode>,
         {{"eSpillout", 2}, {"eLangRes", 1}}},
        {"DialogItem::EnumPlaybackMode",
         "EnumPlaybackMode",
         &Describe<DialogItem::EnumPlaybackMode>,
         {{"first_then_shuffle_repeat_remaining", 6},
          {"shuffle_die_off", 5},
          {"shuffle_repeat_final", 4},
          {"shuffle_repeat_all", 3},
          {"sequential_die_off", 2},
          {"sequential_repeat_final", 1},
          {"sequential_looping", 0}}},
        {"BlendMode",
         "BlendMode",
         &Describe<BlendMode>,
         {{"Alpha Subtract", 9},
          {"Alpha Add", 8},
          {"Inverse Multiply", 7},
          {"Multiply", 6},
          {"Add", 5},
          {"Inverse Alpha Test", 4},
          {"Alpha Test", 3},
          {"Alpha Alpha Test", 2},
          {"Alpha", 1},
          {"Normal", 0},
          {"Default", -1}}},
        {"EnumeTangentModes",
         "EnumeTangentModes",
         &Describe<EnumeTangentModes>,
         {{"eTangentFlat", 4},
          {"eTangentSmooth", 3},
          {"eTangentKnot", 2},
          {"eTangentStepped", 1},
          {"eTangentUnknown", 0}}},
        {"ActingPalette::EnumActiveDuring",
         "EnumActiveDuring",
         &Describe<ActingPalette::EnumActiveDuring>,
         {{"listening", 3}, {"talking", 2}, {"always", 1}}},
        {"ActingPalette::EnumEndRelativeTo",
         "EnumEndRelativeTo",
         &Describe<ActingPalette::EnumEndRelativeTo>,
         {{"transition", 3}, {"end", 2}, {"beginning", 1}}},
        {"ActingPaletteGroup::EnumIdleTransition",
         "EnumIdleTransition",
         &Describe<ActingPaletteGroup::EnumIdleTransition>,
         {{"transitionUnused", 3}, {"transitionEaseInOut", 2}, {"transitionLinear", 1}}},
    };
    return sWrappers;
}

MetaOpResult RunOperation(int32_t& value, MetaClassDescription* type, int id, void* userData)
{
    // The integer's address is passed as the wrapper object, which relies on a wrapper being four
    // bytes with its value at the start; the first test checks that size. userData is a String for
    // the two text operations and a ConvertFromInfo for the conversion.
    return PerformMetaOperation(&value, type, nullptr, id, nullptr, userData);
}

std::string FromStringLine(const Wrapper& w, const std::string& text)
{
    // The text is quoted as given, blanks included; an empty text leaves two quotes with nothing
    // between them.
    return std::string("MetaOperation_FromString: ") + w.mMessageName + " - Enum value \"" + text + "\" not found!\n";
}

// A value no wrapper names.
constexpr int32_t kUnnamed = 12345;

} // namespace

TEST(EnumWrappersTest, EachListsItsValuesHeadFirstWithItsShape)
{
    for (const Wrapper& w : Wrappers()) {
        SCOPED_TRACE(w.mTypeName);
        MetaClassDescription* type = w.mDescription();
        EXPECT_EQ(std::string(type->GetTypeName().c_str()), w.mTypeName);
        EXPECT_EQ(type->mSize, 4u);
        // Both bits of the mask must be set, and other flags may be set beside them. Testing for
        // non-zero would pass with one of the two.
        EXPECT_EQ(type->mFlags & 0x8008u, 0x8008u);
        std::vector<int> ids;
        for (MetaOperationDescription* op = type->mFirstOperation; op; op = op->mNext)
            ids.push_back(op->mId);
        EXPECT_EQ(ids, (std::vector<int>{eMetaOpToString, eMetaOpFromString, eMetaOpConvertFrom}));
        ASSERT_NE(type->mFirstMember, nullptr);
        EXPECT_STREQ(type->mFirstMember->mName, "mVal");
        // The ASSERTs guard the dereferences that follow. A missing member ends the whole test, so
        // later wrappers are not checked.
        ASSERT_NE(type->mFirstMember->mNext, nullptr);
        EXPECT_STREQ(type->mFirstMember->mNext->mName, "Baseclass_EnumBase");
        Names names;
        for (MetaEnumDescription* e = type->mFirstMember->GetEnumValues(); e; e = e->mNext) {
            // A null name becomes an empty string, since std::string may not be built from null;
            // the row then simply fails to match.
            names.emplace_back(e->mName ? e->mName : "", e->mValue);
            EXPECT_EQ(e->mFlags, 0u);
        }
        EXPECT_EQ(names, w.mHeadFirst);
    }
}

TEST(EnumWrappersTest, NamesAreMatchedExactlyAndAFailureNamesTheWrapper)
{
    for (const Wrapper& w : Wrappers()) {
        SCOPED_TRACE(w.mTypeName);
        MetaClassDescription* type = w.mDescription();
        for (const auto& [name, number] : w.mHeadFirst) {
            // Starting from a number no wrapper uses shows that the operation wrote the value.
            // Starting from 0 would hide a missing write for "Normal" or "sequential_looping".
            int32_t value = kUnnamed;
            String text(name.c_str());
            EXPECT_EQ(RunOperation(value, type, eMetaOpFromString, &text), eMetaOp_Succeed);
            EXPECT_EQ(value, number);
            String out;
            EXPECT_EQ(RunOperation(value, type, eMetaOpToString, &out), eMetaOp_Succeed);
            EXPECT_EQ(std::string(out.c_str()), name);
        }

        // Case, a blank either side and the empty text all fail, print the
        // wrapper's message name and leave the value.
        const std::string first = w.mHeadFirst.front().first;
        std::string otherCase = first;
        // Flips the case of the first letter: "IV50" becomes "iV50" and "listening" becomes
        // "Listening". This needs a first name that starts with a letter, as those in the table
        // do; a digit would stay as it is and the text would match.
        otherCase[0] =
            char(std::islower(static_cast<unsigned char>(first[0])) ? std::toupper(first[0]) : std::tolower(first[0]));
        std::string expected;
        for (const std::string& wrong : {otherCase, first + " ", " " + first, std::string()}) {
            velmora_test::ConsoleCapture capture;
            int32_t value = kUnnamed;
            String text(wrong.c_str());
            EXPECT_EQ(RunOperation(value, type, eMetaOpFromString, &text), eMetaOp_Fail);
            EXPECT_EQ(value, kUnnamed);
            EXPECT_EQ(capture.Text(), FromStringLine(w, wrong));
        }
    }
}

TEST(EnumWrappersTest, AnyIntConvertsAndAnUnnamedOneHasNoText)
{
    for (const Wrapper& w : Wrappers()) {
        SCOPED_TRACE(w.mTypeName);
        MetaClassDescription* type = w.mDescription();
        int32_t value = 0;
        int32_t number = kUnnamed;
        // The source is an int with its own description, and its number is in no wrapper's list:
        // the conversion takes it without looking for a name.
        ConvertFromInfo info;
        info.mpFromObject = &number;
        info.mpFromObjDescription = GetMetaClassDescription<int>();
        EXPECT_EQ(RunOperation(value, type, eMetaOpConvertFrom, &info), eMetaOp_Succeed);
        EXPECT_EQ(value, kUnnamed);

        velmora_test::ConsoleCapture capture;
        // A failed ToString must leave the caller's string alone, so the string starts with text
        // whose loss would show.
        String out("kept");
        EXPECT_EQ(RunOperation(value, type, eMetaOpToString, &out), eMetaOp_Fail);
        EXPECT_STREQ(out.c_str(), "kept");
        EXPECT_EQ(capture.Text(),
                  std::string("MetaOperation_Totring: ") + w.mMessageName + " - Value \"12345\" not found!\n");
    }
}

TEST(EnumWrappersTest, MadeThroughTheDescriptionAWrapperHoldsZero)
{
    for (const Wrapper& w : Wrappers()) {
        SCOPED_TRACE(w.mTypeName);
        MetaClassDescription* type = w.mDescription();
        void* made = type->New();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(*static_cast<int32_t*>(made), 0);
        *static_cast<int32_t*>(made) = 7;
        // Constructs again over the 7, so the zero must come from the constructor and not from
        // memory that happened to be clear.
        type->Construct(made);
        EXPECT_EQ(*static_cast<int32_t*>(made), 0);
        int32_t copy = kUnnamed;
        *static_cast<int32_t*>(made) = 3;
        type->CopyConstruct(&copy, made);
        EXPECT_EQ(copy, 3);
        type->Delete(made);
    }
}
