/*
 * Runs directions written for actors through the parser and compares what comes out: whether the
 * text is accepted, its kind, target, actor and parameters. Most cases come from a text table next
 * to the tests, while the others drive the word classifier and the state automaton directly. The
 * fixture mounts a folder and builds a stage for the actors, and its console capture is shared by
 * the whole test. A test that judges console output therefore clears the capture after any step of
 * its own that may print.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <locale.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "acting/directions/ActingCommand.h"
#include "acting/directions/ActingDirectionKeywords.h"
#include "acting/tests/DirectionStage.h"
#include "filesys/tests/MountedFolderTest.h"
#include "Install/EngineInstall.h"
#include "meta/MetaStream.h"
#include "support/CommaLocale.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

namespace acting_test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Params = std::map<std::string, std::string>;

// One row of DirectionTable.txt.
struct DirectionRow {
    int line = 0;
    std::string actor;
    std::string direction;
    bool accepted = false;
    int kind = 0;
    int target = 0;
    std::string actorAfter;
    Params params;
};

// Strips spaces but not tabs or carriage returns, and text of nothing but spaces becomes empty.
// For " a b " the first kept index is 1 and the last is 3, so three characters, "a b", are taken.
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Splits at each separator and trims the pieces. Empty pieces in the middle are kept, so column
// positions hold; an empty line gives no fields.
std::vector<std::string> Fields(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);)
        fields.push_back(Trimmed(field));
    // std::getline reports no empty piece after a final separator: "a|b|" yields just "a" and "b".
    // Adding the third here keeps a table row whose parameter column is empty at seven fields.
    if (!line.empty() && line.back() == separator)
        fields.emplace_back();
    return fields;
}

// A file that cannot be opened gives no rows and no error here; the row count check in the table
// test catches that. A row with the wrong number of fields fails the test but is skipped, so the
// remaining rows still run.
std::vector<DirectionRow> ReadDirectionTable()
{
    std::ifstream in(VELMORA_SOURCE_DIR "/Engine/GameEngine/acting/tests/DirectionTable.txt");
    std::vector<DirectionRow> rows;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before any line is skipped, so that the number in a failure message is the
        // line's place in the file.
        ++number;
        // A comment needs its '#' in the first column. A line holding just spaces is not skipped:
        // it splits into one field and is reported.
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = Fields(line, '|');
        if (fields.size() != 7) {
            ADD_FAILURE() << "DirectionTable.txt:" << number << " has " << fields.size() << " fields";
            continue;
        }
        // Aggregate initialisation, so the values must follow the order of DirectionRow's members.
        // The columns are actor, direction, accepted, kind, target, actor afterwards and
        // parameters; anything but "yes" in the third means refused, and std::stoi throws if the
        // fourth or fifth does not start with a number.
        DirectionRow row{
            number,    fields[0], fields[1], fields[2] == "yes", std::stoi(fields[3]), std::stoi(fields[4]),
            fields[5], {}};
        for (const std::string& param : Fields(fields[6], ';')) {
            // Splits at the first '=', so a value may itself contain one. "pausetime=3" becomes
            // key "pausetime" with value "3", and a piece without '=' adds nothing.
            const size_t equals = param.find('=');
            if (equals != std::string::npos)
                row.params[param.substr(0, equals)] = param.substr(equals + 1);
        }
        rows.push_back(row);
    }
    return rows;
}

// Copies into an ordered std::map of std::string, so that comparison does not depend on the
// container's own order and a failure prints readable text.
Params ParamsOf(const ActingCommand& command)
{
    Params params;
    for (const auto& [key, value] : command.mParams)
        params[key.ToStdString()] = value.ToStdString();
    return params;
}

class ActingDirectionTest : public MountedFolderTest {
protected:
    // The stage is built after the types are registered and the folder is mounted. Clearing the
    // capture comes last, so that lines printed during set-up do not count against a test.
    void SetUp() override
    {
        RegisterEngineTypes<EngineLibrary::eActing>();
        MountFolder();
        mpStage = std::make_unique<DirectionStage>();
        mCapture.Clear();
    }
    // Undoes SetUp in reverse: the stage goes while the folder is still mounted.
    void TearDown() override
    {
        mpStage.reset();
        UnmountFolder();
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            texts.push_back(line.text);
        return texts;
    }

    velmora_test::ConsoleCapture mCapture;
    // Held by pointer so that its life can begin after the mount and end before the unmount, which
    // a plain member could not do.
    std::unique_ptr<DirectionStage> mpStage;
};

TEST_F(ActingDirectionTest, TheDirectionTableParsesAsTheAutomatonSays)
{
    const std::vector<DirectionRow> rows = ReadDirectionTable();
    // Without this a missing or emptied table would let the loop pass with nothing checked.
    ASSERT_GT(rows.size(), 40u);
    for (const DirectionRow& row : rows) {
        SCOPED_TRACE("DirectionTable.txt:" + std::to_string(row.line) + " \"" + row.direction + "\"");
        ActingCommand command;
        // The return value and mbAccepted are checked separately, as callers may use either.
        EXPECT_EQ(command.Parse(String(row.direction), String(row.actor)), row.accepted);
        EXPECT_EQ(command.mbAccepted, row.accepted);
        EXPECT_EQ(command.mKind, row.kind);
        EXPECT_EQ(command.mTarget, row.target);
        EXPECT_EQ(command.mActor.ToStdString(), row.actorAfter);
        EXPECT_EQ(ParamsOf(command), row.params);
    }
    // Holds for refused rows too: a direction the parser does not accept is no reason to print.
    EXPECT_THAT(Texts(), IsEmpty());
}

TEST_F(ActingDirectionTest, ConstructionFromTextParses)
{
    const ActingCommand command("very angry", "Keeper");
    EXPECT_TRUE(command.mbAccepted);
    // The modifier keeps the spelling of the direction, while the palette class comes back as
    // "Angry" although the text says "angry".
    EXPECT_EQ(ParamsOf(command), (Params{{"natlangmod", "very"}, {"palclass", "Angry"}}));
    const ActingCommand empty;
    EXPECT_FALSE(empty.mbAccepted);
    EXPECT_EQ(empty.mTarget, ActingCommand::eTargetUnstated);
    EXPECT_EQ(empty.mKind, ActingCommand::eStart);
}

TEST_F(ActingDirectionTest, AParseAgainKeepsNothingOfTheLastDirection)
{
    ActingCommand command("guard look at keeper", "Keeper");
    ASSERT_TRUE(command.mbAccepted);
    // The same object is parsed a second time. "stop" carries no target and no parameters, so
    // anything left from the look direction would show in the checks below.
    EXPECT_TRUE(command.Parse("stop", "Keeper"));
    EXPECT_EQ(command.mKind, ActingCommand::eStop);
    EXPECT_EQ(command.mTarget, ActingCommand::eTargetUnstated);
    EXPECT_EQ(command.mActor, "Keeper");
    EXPECT_THAT(ParamsOf(command), IsEmpty());
}

TEST_F(ActingDirectionTest, TheClassifierNamesEachRuleInOrder)
{
    ActingCommand keeper;
    // The classifier takes the command as its context: palette classes depend on the actor, so
    // this has to be set before any word is classified.
    keeper.mActor = "Keeper";
    // A word that no rule claims comes back as its own class, which lets the automaton match
    // literals such as "cam". Spellings that strtod would read, such as "1e-9", "infinity" and
    // "nan", are not floats here, and neither is "0.00", although ".0" is one.
    const std::pair<const char*, const char*> cases[] = {
        {"guard", "actor"},
        {"BIG BOSS", "actor"},
        {"lantern", "agent"},
        {"LOOKING", "look"},
        {"Acting", "act"},
        {"s", "silent"},
        {"Very", "natlangmod"},
        {"Towards", "preposition"},
        {"2.5", "float"},
        {".0", "float"},
        {"-3", "float"},
        {"0.00", "0.00"},
        {"1e-9", "1e-9"},
        {"infinity", "infinity"},
        {"nan", "nan"},
        {"quiet", "palclass"},
        {"finale-Grim", "palclass"},
        {"finale-calm", "finale-calm"},
        {"pause", "pause"},
        {"cam", "cam"},
    };
    for (const auto& [token, expected] : cases) {
        // New for each case, so that a result left from the word before cannot satisfy the
        // comparison.
        String wordClass;
        ParseActingDirection(token, wordClass, keeper);
        EXPECT_EQ(wordClass, expected) << token;
    }
    // Without an actor no word is a palette class.
    ActingCommand nobody;
    String wordClass;
    ParseActingDirection("angry", wordClass, nobody);
    EXPECT_EQ(wordClass, "angry");
}

TEST_F(ActingDirectionTest, TheAutomatonHasItsFixedStatesAndKeepsFirstDefinitions)
{
    const DFA<String>& automaton = InitActingDirectionKeywords();
    // Both calls must return the same object; a copy per call would fail on the address.
    EXPECT_EQ(&automaton, &InitActingDirectionKeywords());
    // Pins the size of the automaton: adding or removing a state means changing this number too.
    EXPECT_EQ(automaton.GetStateCount(), 19);
    const DFA<String>::State<String>* look = automaton.FindState("LOOK");
    ASSERT_NE(look, nullptr);
    EXPECT_FALSE(look->mbAccepting);
    EXPECT_EQ(look->mTransitions.size(), 4u);
    EXPECT_EQ(*look->mTransitions.Find("cam"), "LOOKTARGET");
    EXPECT_TRUE(automaton.FindState("ALIASID")->mbAccepting);
    // With no transitions out, a look target ends the direction: any further word is refused.
    EXPECT_THAT(automaton.FindState("LOOKTARGET")->mTransitions, IsEmpty());

    // Repeated definitions behave differently by type. The second AddState for "A" is ignored, so
    // A stays non-accepting, but of the two transitions on "x" the walk below takes the later one
    // and ends in B.
    DFA<String> small;
    small.AddState("A", false, nullptr);
    small.AddState("A", true, nullptr);
    small.AddState("B", true, nullptr);
    small.AddTransition("A", "x", "A");
    small.AddTransition("A", "x", "B");
    // The source state does not exist; the checks below must hold in spite of this call.
    small.AddTransition("missing", "x", "B");
    small.SetStartState("A");
    small.SetClassifier([](const String& token, void*) { return token; });
    EXPECT_FALSE(small.FindState("A")->mbAccepting);
    DFA<String>::Walk walk(small, nullptr);
    EXPECT_FALSE(walk.IsAccepting());
    // A refused word leaves the walk where it was, so the "x" that follows still starts from A.
    EXPECT_FALSE(walk.Step("y"));
    EXPECT_EQ(walk.GetCurrentState()->mName, "A");
    EXPECT_TRUE(walk.Step("x"));
    EXPECT_TRUE(walk.IsAccepting());
    EXPECT_EQ(walk.GetCurrentState()->mName, "B");
    walk.Reset();
    EXPECT_EQ(walk.GetCurrentState()->mName, "A");
}

TEST_F(ActingDirectionTest, AGuideOnDiskLoadsAndAMissingOneIsNotTried)
{
    StyleGuide quill;
    std::string error;
    ASSERT_TRUE(BuildStyleGuideFromText("class Grim\n", quill, error)) << error;
    ASSERT_TRUE(MetaStream::WriteObjectFile(FolderFile("Quill.style"), &quill, GetMetaClassDescription<StyleGuide>()));
    // Drops whatever building and writing the guide printed, so that the load during the parse is
    // the one line expected below.
    mCapture.Clear();
    // The file was written as "Quill.style" and the actor is "quill", so the guide is found
    // whatever the case, and its class name "Grim" replaces the typed "grim".
    EXPECT_EQ(ParamsOf(ActingCommand("grim", "quill")), (Params{{"palclass", "Grim"}}));
    EXPECT_THAT(Texts(), ElementsAre("Loaded: quill.style"));
    mCapture.Clear();
    // No guide: the word is no palette class, and no load is tried or reported.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(ActingCommand("grim", "Nobody").mbAccepted);
    EXPECT_THAT(Texts(), IsEmpty());
}

TEST_F(ActingDirectionTest, ParameterGettersReadLikeTheCLibrary)
{
    ActingCommand command;
    command.mParams["n"] = "2.5s";
    command.mParams["neg"] = "-7";
    command.mParams["big"] = "99999999999";
    command.mParams["word"] = "soon";
    // Start values that differ from the expected results, so a getter that returns true without
    // writing would be noticed.
    float f = -1.0f;
    int32_t i = -1;
    uint32_t u = 1;
    String s;
    EXPECT_TRUE(command.GetFloatParam("n", f));
    EXPECT_EQ(f, 2.5f);
    // Reading stops at the first character that does not fit: "2.5s" gives 2.5 as a float but 2 as
    // an integer.
    EXPECT_TRUE(command.GetIntParam("n", i));
    EXPECT_EQ(i, 2);
    // Too large for 32 bits, so the result is held at the largest int32_t rather than wrapped.
    EXPECT_TRUE(command.GetIntParam("big", i));
    EXPECT_EQ(i, 2147483647);
    // A minus sign wraps for the unsigned getter: 4294967296 - 7 = 4294967289.
    EXPECT_TRUE(command.GetUIntParam("neg", u));
    EXPECT_EQ(u, 4294967289u);
    EXPECT_TRUE(command.GetUIntParam("big", u));
    EXPECT_EQ(u, 4294967295u);
    // True means that the key is present, not that its text is a number; "soon" reads as zero.
    EXPECT_TRUE(command.GetFloatParam("word", f));
    EXPECT_EQ(f, 0.0f);
    EXPECT_TRUE(command.GetStringParam("word", s));
    EXPECT_EQ(s, "soon");
    // A marker value: a getter that finds no key must leave the caller's variable alone.
    f = 9.0f;
    EXPECT_FALSE(command.GetFloatParam("absent", f));
    EXPECT_EQ(f, 9.0f);
    EXPECT_FALSE(command.GetStringParam("absent", s));
    EXPECT_EQ(s, "soon");
}

TEST_F(ActingDirectionTest, ADirectionPastTheLimitIsRefusedWithOneLine)
{
    // "pause 2" has 7 characters, so padding with the limit less 7 gives exactly the limit, 511.
    // One more space below makes 512, which shows that trailing spaces count towards the length.
    const String atLimit = "pause 2" + String(ActingCommand::kMaxDirectionLength - 7, ' ');
    EXPECT_TRUE(ActingCommand(atLimit, "Keeper").mbAccepted);
    const String longer = atLimit + " ";
    ActingCommand command(longer, "Keeper");
    EXPECT_FALSE(command.mbAccepted);
    // The actor is stored even when the text is refused, while no parameter is.
    EXPECT_EQ(command.mActor, "Keeper");
    EXPECT_THAT(command.mParams, IsEmpty());
    EXPECT_THAT(Texts(), ElementsAre("ActingCommand::Parse: a direction of 512 characters is longer than 511 and is "
                                     "not parsed"));
}

TEST_F(ActingDirectionTest, WordsEndAtAZeroByte)
{
    // The length is passed because a constructor from a bare pointer would stop at the zero byte.
    // The ten characters include that byte and the " 4" after it, which must not reach the
    // parser's result.
    const String text("pause 3\0 4", 10);
    const ActingCommand command(text, "Keeper");
    EXPECT_TRUE(command.mbAccepted);
    EXPECT_EQ(ParamsOf(command), (Params{{"pausetime", "3"}}));
}

TEST_F(ActingDirectionTest, NumbersReadTheSameUnderADecimalCommaLocale)
{
    velmora_test::TempDir dir("acting-locale");
    locale_t comma = velmora_test::OpenCommaLocale(dir);
    if (!comma)
        GTEST_SKIP() << "no comma-decimal locale available";
    // uselocale changes the calling thread alone. The checks from here on are EXPECT and not
    // ASSERT, because an early return would leave the comma locale in force for later tests.
    const locale_t previous = uselocale(comma);
    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5"); // the locale is really in force

    // A conversion that followed the locale would stop at the point and give 1 instead of 1.5.
    const ActingCommand pause("pause 1.5", "Keeper");
    float seconds = 0.0f;
    EXPECT_TRUE(pause.mbAccepted);
    EXPECT_TRUE(pause.GetFloatParam("pausetime", seconds));
    EXPECT_EQ(seconds, 1.5f);
    // ".5" is a number as in the "C" locale; "1,5" is two words there too.
    EXPECT_EQ(ParamsOf(ActingCommand("s .5", "Keeper")), (Params{{"linelength", ".5"}}));
    // seconds still holds 1.5 from above, so reading 1 shows that the getter wrote it and that the
    // comma ended the number.
    const ActingCommand commaWritten("pause 1,5", "Keeper");
    EXPECT_TRUE(commaWritten.GetFloatParam("pausetime", seconds));
    EXPECT_EQ(seconds, 1.0f);
    // The old locale must be back in place before the other is freed, as freeing a locale still in
    // use is undefined.
    uselocale(previous);
    freelocale(comma);
}

} // namespace
} // namespace acting_test
