#include <gtest/gtest.h>

#include <optional>

#include "localization/names/TextOptions.h"
#include "localization/tests/LocalizationTestSupport.h"

namespace localization_test {
namespace {

class TextOptionsTest : public LocalizationPrefsTest {
protected:
    String Applied(const char* text)
    {
        String result = text;
        ApplyDirectorsCommentsOption(result);
        return result;
    }
};

// The subsystem's own reading takes an absent option as false; what the
// script functions apply strips unless the option is false.
TEST_F(TextOptionsTest, ScriptsGetTheTextStrippedUnlessTheOptionIsFalse)
{
    const char* direction = "  [whispers to the keeper]  ";
    struct Case {
        std::optional<bool> option;
        bool read;
        const char* expected;
    };
    for (const Case& c : {Case{std::nullopt, false, ""}, Case{false, false, direction}, Case{true, true, ""}}) {
        if (c.option)
            SetPref("Strip director's comments", *c.option);
        EXPECT_EQ(GetStripDirectorsComments(), c.read) << c.option.has_value();
        EXPECT_EQ(Applied(direction), c.expected) << c.option.value_or(false);
    }
}

TEST_F(TextOptionsTest, CommentsThenDirectionsGoAndTheSpacesAreTidied)
{
    SetPref("Strip director's comments", true);
    EXPECT_EQ(Applied("{smile} Hello [aside] there. [beat] Go on"), "Hello there.  Go on");
    EXPECT_EQ(Applied("No direction at all"), "No direction at all");
    // An opened section that never closes is text.
    EXPECT_EQ(Applied("A [draft line"), "A [draft line");
}

TEST_F(TextOptionsTest, WithoutPreferencesScriptsGetTheTextStripped)
{
    StopEngine();
    EXPECT_FALSE(GetStripDirectorsComments());
    EXPECT_EQ(Applied("[aside] Hello"), "Hello");
    StartEngine();
}

} // namespace
} // namespace localization_test
