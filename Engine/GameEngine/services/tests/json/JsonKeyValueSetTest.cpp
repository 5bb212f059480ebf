/*
 * Checks JsonKeyValueSet, which parses its text in the constructor and ends either complete with a
 * flat map of values or in error with none, and the equality of the JsonEvent type. Console output
 * is captured, since a parse error is reported there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "services/json/JsonEvent.h"
#include "services/json/JsonKeyValueSet.h"
#include "support/ConsoleCapture.h"

using velmora_test::ConsoleCapture;

TEST(JsonKeyValueSet, AFlatObjectGivesItsStrings)
{
    ConsoleCapture capture;
    // The key "n" comes twice and the later value wins, so GetString finds the text "again" and
    // not the number 3.
    JsonKeyValueSet set(R"({"oauth_verifier": "v 1&2", "n": 3, "d": 1.5, "b": true, "z": null, "n": "again"})");
    EXPECT_EQ(set.mState, JsonKeyValueSet::eComplete);
    String out = "unchanged";
    EXPECT_TRUE(set.GetString("oauth_verifier", out));
    EXPECT_EQ(out, String("v 1&2"));
    EXPECT_TRUE(set.GetString("n", out));
    EXPECT_EQ(out, String("again"));
    // GetString does not convert: a number is there in mValues but is no string. Keys are matched
    // with their case.
    EXPECT_FALSE(set.GetString("d", out));
    EXPECT_FALSE(set.GetString("OAUTH_VERIFIER", out));
    EXPECT_EQ(set.mValues.at("d").mKind, JsonValue::eDouble);
    EXPECT_EQ(set.mValues.at("b").mKind, JsonValue::eBoolean);
    EXPECT_EQ(set.mValues.at("z").mKind, JsonValue::eNull);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(JsonKeyValueSet, AnythingButAFlatObjectLeavesItEmpty)
{
    // Where an error follows a good pair, as with the list or the second root, the pair already
    // read is dropped too.
    const char* cases[] = {
        R"({"a": {"b": "c"}, "oauth_verifier": "x"})",
        R"(["oauth_verifier", "x"])",
        R"({"oauth_verifier": "x", "list": []})",
        R"({"oauth_verifier": "x"} {"more": 1})",
        R"({"oauth_verifier": "x")",
        "",
    };
    for (const char* text : cases) {
        ConsoleCapture capture;
        JsonKeyValueSet set(text);
        EXPECT_EQ(set.mState, JsonKeyValueSet::eError) << text;
        EXPECT_TRUE(set.mValues.empty()) << text;
        String out;
        EXPECT_FALSE(set.GetString("oauth_verifier", out)) << text;
    }
}

TEST(JsonKeyValueSet, AParseErrorIsPrinted)
{
    ConsoleCapture capture;
    JsonKeyValueSet set(R"({"a": 1} garbage)");
    EXPECT_EQ(set.mState, JsonKeyValueSet::eError);
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_NE(capture.Lines().front().text.find("garbage"), std::string::npos) << capture.Lines().front().text;
}

TEST(JsonEvent, EqualityComparesWhatTheTypeCarries)
{
    JsonEvent a, b;
    EXPECT_EQ(a, b);
    a.mType = b.mType = JsonEvent::eString;
    a.mText = "x";
    EXPECT_NE(a, b);
    b.mText = "x";
    EXPECT_EQ(a, b);
    a.mType = b.mType = JsonEvent::eDouble;
    // NaN is unequal even to itself, so two events with the same NaN differ.
    a.mDouble = b.mDouble = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(a, b);
    // A map start carries no value, so the NaN still in both mDouble fields no longer counts.
    a.mType = b.mType = JsonEvent::eStartMap;
    EXPECT_EQ(a, b);
    b.mType = JsonEvent::eStartArray;
    EXPECT_NE(a, b);
}
