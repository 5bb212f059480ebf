/*
 * Checks how text is split into words and how a name is matched against a filter list, mostly
 * through tables with one rule per row. The splitter is run with its default delimiters, with
 * given ones and with none, and it delivers words to a vector, to a callback or to an array that
 * has its own Add method.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/FilterList.h"
#include "core/text/TokenizeString.h"

namespace {

// Null delimiters select the default set, which the rows show to include space, tab, carriage
// return and newline.
std::vector<std::string> Words(const char* text, const char* delimiters = nullptr)
{
    std::vector<String> out;
    TokenizeString(String(text), out, delimiters);
    std::vector<std::string> words;
    for (const String& w : out)
        words.push_back(w.ToStdString());
    return words;
}

TEST(TokenizeStringTest, TableOfTexts)
{
    struct Row {
        const char* text;
        const char* delimiters;
        std::vector<std::string> words;
    };
    // A quote opens a quoted word only at the start of a word; in "it's" it is an ordinary
    // character. Quoted text is trimmed, and if nothing remains, double quotes still give an empty
    // word while single quotes give none. An unclosed quote stays in the word, which then runs to
    // the end of the text. An empty delimiter string turns splitting off, so "a b" stays whole.
    const Row rows[] = {
        {"run 'my script.lua' 'x'", nullptr, {"run", "my script.lua", "x"}},
        {"a \"\" b", nullptr, {"a", "", "b"}},
        {"\"\"", nullptr, {""}},
        {"\"   \"", nullptr, {""}},
        {"a '' b", nullptr, {"a", "b"}},
        {"''", nullptr, {}},
        {"' \t '", nullptr, {}},
        {"a \"b c", nullptr, {"a", "\"b c"}},
        {"a 'b c ", nullptr, {"a", "'b c"}},
        {"x '", nullptr, {"x", "'"}},
        {"  a  b\t\tc\r\n", nullptr, {"a", "b", "c"}},
        {" \t\r\n ", nullptr, {}},
        {"", nullptr, {}},
        {"it's here", nullptr, {"it's", "here"}},
        {"say\"x\" y", nullptr, {"say\"x\"", "y"}},
        {"\"quoted words\"next", nullptr, {"quoted words", "next"}},
        {"\" padded \"", nullptr, {"padded"}},
        {"a,b,,c", ",", {"a", "b", "c"}},
        {"a , b", ",", {"a", "b"}},
        {",\"x,y\",z", ",", {"x,y", "z"}},
        {"one", "", {"one"}},
        {"a b", "", {"a b"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Words(r.text, r.delimiters), r.words) << '[' << r.text << ']';
}

TEST(TokenizeStringTest, AppendsToWhatIsThere)
{
    std::vector<String> out{String("keep")};
    TokenizeString(String("a b"), out, String(" "));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], "keep");
    EXPECT_EQ(out[2], "b");

    std::vector<std::string> seen;
    // The callback receives each word as an rvalue and may move from it.
    TokenizeStringEach(String("x 'y z'"), [&](String&& w) { seen.push_back(w.ToStdString()); });
    EXPECT_EQ(seen, (std::vector<std::string>{"x", "y z"}));
}

// Shaped like the engine's growable array: Add with a growth step.
struct StepRecordingArray {
    std::vector<String> items;
    std::vector<int> steps;
    // This type has no push_back, so the splitter must find and use Add, passing the growth step
    // with every word.
    bool Add(const String& s, int minStep)
    {
        items.push_back(s);
        steps.push_back(minStep);
        return true;
    }
};

TEST(TokenizeStringTest, EngineArrayGrowsInStepsOfFour)
{
    StepRecordingArray out;
    TokenizeString(String("a 'b c' d"), out);
    ASSERT_EQ(out.items.size(), 3u);
    EXPECT_EQ(out.items[1], "b c");
    EXPECT_EQ(out.steps, (std::vector<int>{4, 4, 4}));
}

TEST(FilterListTest, TableOfNamesAndLists)
{
    struct Row {
        const char* name;
        const char* list;
        bool expected;
    };
    // Items are separated by ';' and match any part of the name, without case. A matching '-' item
    // rejects the name wherever it stands, so "body;-hero" and "-hero;body" both fail for
    // "Hero_Body". A list holding only exclusions accepts nothing, as "-tail" shows, whereas an
    // empty list accepts everything. An empty item stops the scan, so ";body" never reaches
    // "body".
    const Row rows[] = {
        {"Hero_Body", "", true},
        {"Hero_Body", "body", true},
        {"Hero_Body", "BODY", true},
        {"Hero_Body", "body;-hero", false},
        {"Hero_Body", "-hero;body", false},
        {"Hero_Body", "-tail", false},
        {"Hero_Body", ";body", false},
        {"Hero_Body", "body;;-hero", true}, // the empty item ends the scan
        {"Hero_Body", "tail;body", true},
        {"Hero_Body", "tail;leg", false},
        {"Hero_Body", "body;", true},
        {"Hero_Body", "he*dy", true},
        {"Hero_Body", "o?B", true},
        {"Hero.Body", "o?B", false}, // "?" never matches "."
        {"Hero.Body", "o.B", true},
        {"Hero_Body", "-", false},
        {"", "x", false},
        {"", "-x", false},
        {"", "*", true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MatchesFilterList(String(r.name), String(r.list)), r.expected) << r.name << " / " << r.list;
}

} // namespace
