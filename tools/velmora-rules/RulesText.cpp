/*
 * Turns the statement lines of a rule description into calls on a Rules object. BuildRulesFromText
 * cuts the text into lines and the lines into fields, and hands those to one Builder, which keeps
 * the current rule between calls. So order matters: a rule line must come before the lines that
 * fill it. Words and numbers go through the small parsers at the top, which report failure by
 * returning false. The first bad line ends the build, and what earlier lines put into the Rules
 * object stays there.
 */
#include "RulesText.h"

#include <charconv>
#include <cstdint>
#include <sstream>
#include <vector>

#include "common/TextFields.h"
#include "services/rules/Rules.h"

namespace {

// Reads the sign and the 0x prefix by hand and leaves only digits to from_chars. "-0x10" has start
// 1 and hex true, so "10" is read in base 16 and gives -16. A bare "0x" is too short to count as
// hex; it is read as decimal, stops at the x and is refused.
bool ParseInt(const std::string& text, int64_t low, int64_t high, int64_t& out)
{
    const bool negative = !text.empty() && text[0] == '-';
    const size_t start = negative ? 1 : 0;
    const bool hex =
        text.size() > start + 2 && text[start] == '0' && (text[start + 1] == 'x' || text[start + 1] == 'X');
    const char* first = text.data() + start + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, hex ? 16 : 10);
    // The digits must run to the end of the text, so "12a" fails. The INT64_MAX limit keeps the
    // conversion and the negation below from overflowing.
    if (ec != std::errc() || end != last || first == last || value > uint64_t(INT64_MAX))
        return false;
    const int64_t signedValue = negative ? -int64_t(value) : int64_t(value);
    if (signedValue < low || signedValue > high)
        return false;
    // Written only on success, so a caller's default survives a refused text.
    out = signedValue;
    return true;
}

bool ParseInt32(const std::string& text, int& out)
{
    int64_t value = 0;
    if (!ParseInt(text, INT32_MIN, INT32_MAX, value))
        return false;
    out = int(value);
    return true;
}

// The end check refuses trailing characters, but from_chars may have written out by then: "1.5x"
// returns false with 1.5 stored. Use out only after true.
bool ParseFloat(const std::string& text, float& out)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last && first != last;
}

// The value under the key of the item, typed.
bool PutValue(LogicGroup::LogicItem& item, Symbol key, const std::string& type, const std::string& value,
              std::string& error)
{
    if (type == "int") {
        int number = 0;
        if (!ParseInt32(value, number)) {
            error = "\"" + value + "\" is not an int";
            return false;
        }
        item.SetKeyValue<int>(key, number, true);
    } else if (type == "float") {
        float number = 0.0f;
        if (!ParseFloat(value, number)) {
            error = "\"" + value + "\" is not a float";
            return false;
        }
        item.SetKeyValue<float>(key, number, true);
    } else if (type == "bool") {
        if (value != "true" && value != "false") {
            error = "\"" + value + "\" is not true or false";
            return false;
        }
        item.SetKeyValue<bool>(key, value == "true", true);
    } else if (type == "string") {
        item.SetKeyValue<String>(key, String(value.c_str()), true);
    } else {
        error = "the type \"" + type + "\" is not int, float, bool or string";
        return false;
    }
    return true;
}

// A keyword of the text form and the number stored in the rule for it.
struct Named {
    const char* mName;
    int mCode;
};

constexpr Named kComparisons[] = {{"==", 0}, {"<", 1}, {">", 2}, {"<=", 3}, {">=", 4}};
constexpr Named kActions[] = {{"set", 0}, {"add", 1}, {"subtract", 2}};
constexpr Named kOperators[] = {{"and", 1}, {"or", 2}};

// The table is tried first, then any 32-bit int is taken as the code itself: "<=" gives 3 from
// kComparisons, and "7" gives 7 though no entry has it. N is deduced, so tables of different
// lengths share this code.
template <size_t N>
bool ParseCode(const std::string& text, const Named (&names)[N], int& code)
{
    for (const Named& named : names) {
        if (text == named.mName) {
            code = named.mCode;
            return true;
        }
    }
    return ParseInt32(text, code);
}

class Builder {
public:
    explicit Builder(Rules& rules) : mRules(rules) {}

    // The caller must pass at least one field, since f[0] is read unchecked. Only logic and rule
    // are accepted while mpRule is null; the other branches write through it.
    bool Statement(const std::vector<std::string>& f, std::string& error)
    {
        const std::string& word = f[0];
        if (word == "logic")
            return Logic(f, error);
        if (word == "rule")
            return NewRule(f, error);
        if (!mpRule) {
            error = "\"" + word + "\" before the first rule";
            return false;
        }
        if (word == "flags")
            return RuleFlags(f, error);
        if (word == "runonce" && f.size() == 1) {
            mpRule->mFlags.Set(Rule::eRunOnce);
            return true;
        }
        // With a wrong field count, runonce and category match no branch and end in the last
        // error, which is why it mentions the number of fields.
        if (word == "category" && f.size() == 2) {
            mpRule->mAgentCategory = f[1].c_str();
            return true;
        }
        if (word == "operator")
            return Operator(f, error);
        if (LogicGroup* group = Group(word))
            return Item(*group, word == "if", f, error);
        error = "\"" + word + "\" is not a statement, or has the wrong number of fields";
        return false;
    }

private:
    LogicGroup* Group(const std::string& word)
    {
        if (word == "if")
            return &mpRule->mConditions;
        if (word == "then")
            return &mpRule->mActions;
        if (word == "else")
            return &mpRule->mElse;
        return nullptr;
    }

    bool Logic(const std::vector<std::string>& f, std::string& error)
    {
        if (f.size() != 2 || f[1].empty()) {
            error = "logic takes one set name";
            return false;
        }
        mRules.SetLogicProps(Handle<PropertySet>(String(f[1].c_str())));
        return true;
    }

    bool NewRule(const std::vector<std::string>& f, std::string& error)
    {
        if (f.size() != 2) {
            error = "rule takes one name";
            return false;
        }
        const String name(f[1].c_str());
        if (mRules.FindRule(name)) {
            error = "a second rule named \"" + f[1] + "\"";
            return false;
        }
        mpRule = mRules.AddRule(name);
        return true;
    }

    bool RuleFlags(const std::vector<std::string>& f, std::string& error)
    {
        int64_t value = 0;
        if (f.size() != 2 || !ParseInt(f[1], 0, UINT32_MAX, value)) {
            error = "flags takes one number of 32 bits";
            return false;
        }
        // Replaces the whole flag word, so a runonce has to follow it: "flags 3" and then runonce
        // gives 0x23, the other order gives 3.
        mpRule->mFlags.mFlags = uint32_t(value);
        return true;
    }

    bool Operator(const std::vector<std::string>& f, std::string& error)
    {
        // A wrong field count leaves group null, so one test covers both the count and an unknown
        // group word.
        LogicGroup* group = f.size() == 3 ? Group(f[1]) : nullptr;
        int code = 0;
        if (!group || !ParseCode(f[2], kOperators, code)) {
            error = "operator takes if, then or else, and and, or or a number";
            return false;
        }
        group->mOperator = code;
        group->mGroupOperator = code;
        return true;
    }

    // Takes the fields after the value by moving next along. "if T K int 5 not >=" has 7 fields:
    // next goes from 5 to 6 at the not and to 7 at the comparison, which stores negate true and
    // code 4.
    bool Item(LogicGroup& group, bool condition, const std::vector<std::string>& f, std::string& error)
    {
        if (f.size() < 5 || f.size() > 7 || f[1].empty() || f[2].empty()) {
            error = "an item is GROUP TARGET KEY TYPE VALUE and its test or action";
            return false;
        }
        LogicGroup::LogicItem* item = group.GetItem(String(f[1].c_str()), true);
        const Symbol key(f[2].c_str());
        if (!PutValue(*item, key, f[3], f[4], error))
            return false;
        size_t next = 5;
        bool negate = false;
        if (condition && next < f.size() && f[next] == "not") {
            negate = true;
            ++next;
        }
        // Code 0 stands when no word follows, which means == for a condition and set for an
        // action.
        int code = 0;
        if (next < f.size()) {
            if (!(condition ? ParseCode(f[next], kComparisons, code) : ParseCode(f[next], kActions, code))) {
                error = "\"" + f[next] + "\" is not " + (condition ? "a comparison" : "an action");
                return false;
            }
            ++next;
        }
        // Catches what the count check lets through, such as an action with 7 fields, where next
        // stops at 6.
        if (next != f.size()) {
            error = "a field too many";
            return false;
        }
        if (condition) {
            item->mKeyNegateList[key] = negate;
            item->mKeyComparisonList[key] = code;
        } else {
            item->mKeyActionList[key] = code;
        }
        return true;
    }

    Rules& mRules;
    // The rule that the statements now fill, null until the first rule line; it points at what
    // AddRule returned and is not deleted here.
    Rule* mpRule = nullptr;
};

} // namespace

bool BuildRulesFromText(const std::string& text, Rules& rules, std::string& error)
{
    Builder builder(rules);
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in the error matches the text file.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::vector<std::string> fields;
        std::string problem;
        if (!SplitFields(line, fields, problem) || (!fields.empty() && !builder.Statement(fields, problem))) {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
    }
    return true;
}
