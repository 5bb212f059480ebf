#include "scriptfunctions/ScriptFunctionFrame.h"
#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"

namespace scriptfunctions_test {
namespace {

// What a frame saw, recorded by a test function.
struct Seen {
    int mArgCount = -1;
    int mInts[3] = {};
    float mNumber = 0.0f;
    bool mBool = false;
    std::string mText;
    bool mHasFourth = false;
    int mTopAfterClear = -1;
};
Seen sSeen;

// Reads three ints, a number, a boolean and a text, then answers two values.
int Probe(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    sSeen.mArgCount = frame.ArgCount();
    sSeen.mInts[0] = frame.Int(1, -7);
    sSeen.mInts[1] = frame.Int(2, -7);
    sSeen.mInts[2] = frame.Int(3, -7);
    sSeen.mNumber = frame.Number(1, 42.0f);
    sSeen.mBool = frame.Bool(2, true);
    sSeen.mText = frame.Text(3).ToStdString();
    sSeen.mHasFourth = frame.Has(4);
    frame.Clear();
    sSeen.mTopAfterClear = lua_gettop(L);
    lua_pushstring(L, "a");
    lua_pushstring(L, "b");
    return frame.Return();
}

class ScriptFunctionFrameTest : public ScriptFunctionTest {
protected:
    void SetUp() override
    {
        ScriptFunctionTest::SetUp();
        lua_register(L(), "Probe", &Probe);
        sSeen = Seen();
    }
};

TEST_F(ScriptFunctionFrameTest, ReadsPresentArgumentsAndDefaultsAbsentOnes)
{
    EXPECT_EQ(Results("Probe(2.9, false, 17)"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(sSeen.mArgCount, 3);
    EXPECT_EQ(sSeen.mInts[0], 2);
    EXPECT_EQ(sSeen.mInts[1], 0); // a boolean reads as 0
    EXPECT_EQ(sSeen.mInts[2], 17);
    EXPECT_FLOAT_EQ(sSeen.mNumber, 2.9f);
    EXPECT_FALSE(sSeen.mBool);
    EXPECT_EQ(sSeen.mText, "17"); // a number is taken as its text
    EXPECT_FALSE(sSeen.mHasFourth);
    EXPECT_EQ(sSeen.mTopAfterClear, 0);

    EXPECT_EQ(Results("Probe()"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(sSeen.mArgCount, 0);
    EXPECT_EQ(sSeen.mInts[0], -7);
    EXPECT_FLOAT_EQ(sSeen.mNumber, 42.0f);
    EXPECT_TRUE(sSeen.mBool);
    EXPECT_EQ(sSeen.mText, "");

    // nil in place still counts as given: its default is not used.
    Results("Probe(nil, nil, {})");
    EXPECT_EQ(sSeen.mArgCount, 3);
    EXPECT_EQ(sSeen.mInts[0], 0);
    EXPECT_FALSE(sSeen.mBool);
    EXPECT_EQ(sSeen.mText, "");
    EXPECT_EQ(mCapture.Lines(), Lines{});
}

TEST_F(ScriptFunctionFrameTest, ExtraArgumentsNeverComeBackAsResults)
{
    // Every function that clears its stack answers only its own results,
    // however many arguments it was given.
    const struct {
        const char* mpCall;
        int mResults;
    } cases[] = {
        {"Probe(1, 2, 3, 4, 5, 6, 7, 8)", 2},      {"GetFrameNumber(1, 2, 3, 4, 5)", 1},
        {"RandomInt(1, 6, 3, 4, 5, 6, 7)", 1},     {"TypeName(nil, 2, 3, 4, 5, 6)", 1},
        {"StringToSymbol('x', 2, 3, 4, 5, 6)", 1}, {"ThreadIsRunning(nil, 2, 3, 4, 5, 6)", 1},
        {"PerfReset(1, 2, 3, 4, 5)", 0},           {"SetTimeScale(1, 2, 3, 4, 5, 6)", 0},
        {"LuaSetTrace(1, 2, 3, 4, 5)", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Results(std::string("select('#', ") + c.mpCall + ")"),
                  (std::vector<std::string>{std::to_string(c.mResults)}))
            << c.mpCall;
    }
}

} // namespace
} // namespace scriptfunctions_test
