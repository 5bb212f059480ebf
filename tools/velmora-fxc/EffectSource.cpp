#include "EffectSource.h"

#include <cctype>
#include <sstream>

#include "render/effects/types/EffectFeatures.h"
#include "render/effects/types/EffectTypes.h"
#include "render/states/Z6RenderStateBlock.h"

namespace {

// Splits on any white space, so indentation, tabs and a trailing carriage return do not matter to
// the callers.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The bit of a tag in `tags`, 0 when it names none. "_LQ" names both of its bits.
uint32_t TagBits(std::span<const EffectTag> tags, const std::string& tag)
{
    uint32_t bits = 0;
    // No early exit: one tag may stand in several entries, and the bits of all of them are wanted.
    for (const EffectTag& t : tags)
        if (tag == t.mTag)
            bits |= t.mBit;
    return bits;
}

// The render states a pass may force, by the names the lines give them.
struct StateName {
    const char* mName;
    int mField;
};
// Names are matched exactly, case included. The field also indexes
// Z6RenderStateBlock::kFieldTable, which gives the range of values allowed.
constexpr StateName kStateNames[] = {
    {"ZEnable", Z6RenderStateBlock::eRSZEnable},
    {"ZWrite", Z6RenderStateBlock::eRSZWrite},
    {"ZFunc", Z6RenderStateBlock::eRSZFunc},
    {"CullMode", Z6RenderStateBlock::eRSCullMode},
    {"AlphaTestEnable", Z6RenderStateBlock::eRSAlphaTestEnable},
    {"AlphaFunc", Z6RenderStateBlock::eRSAlphaFunc},
    {"AlphaRef", Z6RenderStateBlock::eRSAlphaRef},
    {"AlphaBlendEnable", Z6RenderStateBlock::eRSAlphaBlendEnable},
    {"BlendOp", Z6RenderStateBlock::eRSBlendOp},
    {"SrcBlend", Z6RenderStateBlock::eRSSrcBlend},
    {"DestBlend", Z6RenderStateBlock::eRSDestBlend},
    {"ColorWriteMask", Z6RenderStateBlock::eRSColorWriteMask},
};

// A recursive-descent reader of one #if expression.
class Expression {
public:
    // Keeps references only, so the text and the macro set must outlive the object. Callers
    // evaluate it within the statement that creates it.
    Expression(const std::string& text, const std::set<std::string>& defined) : mText(text), mDefined(defined) {}

    // Usable once per object, since the position is not rewound. Text left over is an error: "A ==
    // B" reads A, finds no operator it knows and fails. An empty condition fails as well, for want
    // of a name. The value means something only when this returns true.
    bool Evaluate(long& value)
    {
        value = Or();
        Skip();
        return mOk && mAt == mText.size();
    }

private:
    void Skip()
    {
        while (mAt < mText.size() && std::isspace(static_cast<unsigned char>(mText[mAt])))
            ++mAt;
    }
    // Compares characters, not whole words, and moves on only after a match; blanks before the
    // token are skipped either way.
    bool Take(const char* token)
    {
        Skip();
        const std::string t(token);
        if (mText.compare(mAt, t.size(), t) != 0)
            return false;
        mAt += t.size();
        return true;
    }
    // Returns an empty string when the next character cannot belong to a name or number; the
    // callers treat that as a malformed expression.
    std::string Name()
    {
        Skip();
        size_t start = mAt;
        while (mAt < mText.size() && (std::isalnum(static_cast<unsigned char>(mText[mAt])) || mText[mAt] == '_'))
            ++mAt;
        return mText.substr(start, mAt - start);
    }
    long Or()
    {
        long value = And();
        // The new operand stands on the left so that it is always read. With value first, "1 || 0"
        // would short-circuit, leave the 0 unread and make Evaluate fail.
        while (Take("||"))
            value = (And() != 0) || value != 0;
        return value;
    }
    // One level below Or, so && binds tighter: "A || B && C" is A || (B && C). As in Or, the right
    // operand is read before the old value is looked at.
    long And()
    {
        long value = Unary();
        while (Take("&&"))
            value = (Unary() != 0) && value != 0;
        return value;
    }
    // The "!" applies to the next unary term alone: "!A && B" is (!A) && B. Parentheses go back up
    // to Or.
    long Unary()
    {
        if (Take("!"))
            return Unary() == 0;
        if (Take("(")) {
            long value = Or();
            if (!Take(")"))
                mOk = false;
            return value;
        }
        std::string name = Name();
        if (name.empty()) {
            mOk = false;
            return 0;
        }
        // Base 0 takes C prefixes: "0x10" is 16 and "010" is 8. Name also gathers letters, so the
        // suffix in "1u" is swallowed and ignored.
        if (std::isdigit(static_cast<unsigned char>(name[0])))
            return std::strtol(name.c_str(), nullptr, 0);
        if (name == "defined") {
            // Both "defined(X)" and "defined X" are read; a closing parenthesis is demanded only
            // if one was opened.
            const bool open = Take("(");
            std::string macro = Name();
            if (macro.empty() || (open && !Take(")")))
                mOk = false;
            return mDefined.count(macro) ? 1 : 0;
        }
        // Macros here have no values, so a defined name counts as 1.
        return mDefined.count(name) ? 1 : 0;
    }

    const std::string& mText;
    const std::set<std::string>& mDefined;
    size_t mAt = 0;
    bool mOk = true;
};

} // namespace

// Works on the raw text without looking at conditions, so a header line inside an #if section
// counts whatever the macros are. The source is reset first and filled as lines are read; after a
// failure it holds only part of them.
bool ParseEffectSource(const std::string& text, EffectSource& source, std::string& error)
{
    source = EffectSource();
    source.mText = text;
    std::istringstream in(text);
    int number = 0;
    bool qualitySet = false;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::vector<std::string> words = Words(line);
        if (words.size() < 2 || words[0] != "#pragma" || words[1].rfind("velmora_", 0) != 0 ||
            words[1] == "velmora_shader")
            continue;
        const std::string& what = words[1];
        // Always returns false, so that a wrong line can be reported and left in one statement.
        auto fail = [&](const std::string& cause) {
            error = std::to_string(number) + ": " + cause;
            return false;
        };
        if (what == "velmora_effect") {
            if (words.size() != 3)
                return fail("velmora_effect takes one effect type name");
            // The type is the index in the engine's table. A later velmora_effect line replaces an
            // earlier one.
            for (int type = 0; type < kEffectTypeCount; ++type)
                if (words[2] == GetEffectTypeInfo(type)->mName)
                    source.mType = type;
            if (source.mType < 0)
                return fail("\"" + words[2] + "\" is no effect type");
            source.mName = words[2];
        } else if (what == "velmora_ship" || what == "velmora_ship_every") {
            // With no tags this stays 0, so a bare velmora_ship line ships the binary without
            // features.
            uint32_t features = 0;
            for (size_t i = 2; i < words.size(); ++i) {
                const uint32_t bits = TagBits(GetEffectFeatureTags(), words[i]);
                if (!bits)
                    return fail("\"" + words[i] + "\" is no effect feature tag");
                features |= bits;
            }
            if (what == "velmora_ship") {
                source.mShippedFeatures.push_back(features);
            } else {
                // Every subset, down to none.
                for (uint32_t subset = features;; subset = (subset - 1) & features) {
                    // Subtracting 1 and masking steps down through the subsets: features 5 gives
                    // 5, 4, 1, 0. The test for 0 comes after the push so that the empty set is
                    // included, and it must end the loop, because the step from 0 would lead back
                    // to the full set. Each further feature bit doubles the number of binaries.
                    source.mShippedFeatures.push_back(subset);
                    if (subset == 0)
                        break;
                }
            }
        } else if (what == "velmora_quality") {
            // Records that the line was present, which is what turns off the default levels below.
            qualitySet = true;
            for (size_t i = 2; i < words.size(); ++i) {
                // Only a single character is accepted, so a level is one digit below
                // kEffectQualityLevelCount.
                if (words[i].size() != 1 || words[i][0] < '0' || words[i][0] >= '0' + kEffectQualityLevelCount)
                    return fail("\"" + words[i] + "\" is no effect quality level");
                source.mQualityLevels.push_back(words[i][0] - '0');
            }
        } else if (what == "velmora_variance") {
            for (size_t i = 2; i < words.size(); ++i) {
                const uint32_t bits = TagBits(GetEffectVarianceTags(), words[i]);
                if (!bits)
                    return fail("\"" + words[i] + "\" is no variance tag");
                source.mHandledVariance |= bits;
            }
        } else if (what == "velmora_state") {
            if (words.size() < 4 || words.size() % 2 != 0)
                return fail("velmora_state takes pairs of a state name and a value");
            for (size_t i = 2; i < words.size(); i += 2) {
                int field = -1;
                for (const StateName& name : kStateNames)
                    if (words[i] == name.mName)
                        field = name.mField;
                if (field < 0)
                    return fail("\"" + words[i] + "\" is no render state a pass sets");
                // The largest value the packed field can hold: a mask of 0x70 with a shift of 4
                // gives 7.
                const uint32_t widest = Z6RenderStateBlock::kFieldTable[size_t(field)].mMask >>
                                        Z6RenderStateBlock::kFieldTable[size_t(field)].mShift;
                const std::string& value = words[i + 1];
                // The checks run in this order so that std::stoul sees nothing but one to three
                // digits; it would throw on text without a number or on an overflow.
                if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos ||
                    std::stoul(value) > widest)
                    return fail("\"" + value + "\" is no value of " + words[i] + " (0 to " + std::to_string(widest) +
                                ")");
                source.mPassStates.push_back({field, uint32_t(std::stoul(value))});
            }
        } else {
            return fail("unknown line \"#pragma " + what + "\"");
        }
    }
    // These checks wait until all lines are read, since the header lines may come in any order.
    if (source.mType < 0) {
        error = "no \"#pragma velmora_effect NAME\" line";
        return false;
    }
    if (source.mShippedFeatures.empty()) {
        error = "no \"#pragma velmora_ship\" line";
        return false;
    }
    // Needs a valid type, so it follows the check above. The lowest quality is included: an
    // mLowestQuality of 2 gives levels 0, 1 and 2.
    if (!qualitySet)
        for (int level = 0; level <= GetEffectTypeInfo(source.mType)->mLowestQuality; ++level)
            source.mQualityLevels.push_back(level);
    return true;
}

// Fills mLines and mParsed in step, one entry per source line, so that index i means line i + 1 in
// both. Directives other than the conditional ones, such as #define, stay ordinary text. Resolve
// relies on the balance checked here and may be called only after this has returned true.
bool ConditionalText::Read(const std::string& text, std::string& error)
{
    mLines.clear();
    mParsed.clear();
    std::istringstream in(text);
    int open = 0;
    for (std::string line; std::getline(in, line);) {
        auto fail = [&](const std::string& cause) {
            error = std::to_string(mLines.size() + 1) + ": " + cause;
            return false;
        };
        Line parsed;
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '#') {
            const size_t start = line.find_first_not_of(" \t", first + 1);
            // A blank or "(" ends the directive's name, so "#if(A)" and "#  if A" both work. The
            // parenthesis stays in the rest as part of the condition.
            const size_t end = start == std::string::npos ? start : line.find_first_of(" \t(", start);
            const std::string directive = start == std::string::npos
                                              ? std::string()
                                              : line.substr(start, end == std::string::npos ? end : end - start);
            const std::string rest = end == std::string::npos ? std::string() : line.substr(end);
            if (directive == "if" || directive == "elif") {
                // Read once here, so that a condition no macro set reaches is still checked.
                const std::set<std::string> none;
                long value = 0;
                // An empty macro set is enough to check the form, because Expression reads every
                // operand whatever the values are.
                if (!Expression(rest, none).Evaluate(value))
                    return fail("cannot read the condition \"" + rest + "\"");
                parsed.mKind = directive == "if" ? eIf : eElif;
                parsed.mCondition = rest;
            } else if (directive == "ifdef" || directive == "ifndef") {
                const std::vector<std::string> words = Words(rest);
                // Exactly one word may follow, so a trailing comment is refused here. After #else
                // or #endif the rest of the line is not looked at.
                if (words.size() != 1)
                    return fail("#" + directive + " takes one name");
                parsed.mKind = directive == "ifdef" ? eIfdef : eIfndef;
                parsed.mCondition = words[0];
            } else if (directive == "else") {
                parsed.mKind = eElse;
            } else if (directive == "endif") {
                parsed.mKind = eEndif;
            }
        }
        // Refusing a branch or an end while nothing is open guarantees that Resolve has a section
        // on its stack whenever it uses the top one.
        if (parsed.mKind == eIf || parsed.mKind == eIfdef || parsed.mKind == eIfndef)
            ++open;
        else if (parsed.mKind != eText && open == 0)
            return fail(std::string(parsed.mKind == eElif   ? "#elif"
                                    : parsed.mKind == eElse ? "#else"
                                                            : "#endif") +
                        " without #if");
        if (parsed.mKind == eEndif)
            --open;
        // Directive lines become empty but keep their place, so line numbers stay true to the
        // source.
        mLines.push_back(parsed.mKind == eText ? line : std::string());
        mParsed.push_back(std::move(parsed));
    }
    if (open != 0) {
        error = std::to_string(mLines.size()) + ": #if without #endif";
        return false;
    }
    return true;
}

// Walks the parsed lines with a stack of open sections, and text is kept when the innermost
// section is active. It changes no member, so one Read serves any number of macro sets. After a
// failure, kept is only partly filled.
bool ConditionalText::Resolve(const std::set<std::string>& defined, std::vector<bool>& kept, std::string& error) const
{
    struct Section {
        // Whether the text around the #if is kept. Set when the section opens and unchanged by its
        // branches.
        bool mParentActive;
        bool mTaken; // a branch of this #if was already taken
        bool mActive;
    };
    std::vector<Section> stack;
    kept.assign(mParsed.size(), false);
    for (size_t i = 0; i < mParsed.size(); ++i) {
        const Line& line = mParsed[i];
        const bool active = stack.empty() || stack.back().mActive;
        bool value = false;
        if (line.mKind == eIf || line.mKind == eElif) {
            // A section that cannot be taken needs no reading of its condition.
            const bool needed = line.mKind == eIf ? active : stack.back().mParentActive && !stack.back().mTaken;
            long result = 0;
            if (needed && !Expression(line.mCondition, defined).Evaluate(result)) {
                error = std::to_string(i + 1) + ": cannot read the condition \"" + line.mCondition + "\"";
                return false;
            }
            value = result != 0;
        }
        switch (line.mKind) {
        case eText: kept[i] = active; break;
        case eIf:
        case eIfdef:
        case eIfndef:
            if (line.mKind != eIf)
                value = (defined.count(line.mCondition) != 0) == (line.mKind == eIfdef);
            stack.push_back({active, value, active && value});
            break;
        case eElif: {
            Section& s = stack.back();
            // mActive is worked out before mTaken is updated, or a true branch would shut itself
            // out. With only B defined, "#if A, #elif B, #else" goes inactive, active, inactive;
            // with A defined too, mTaken is already set and the #elif stays off.
            s.mActive = s.mParentActive && !s.mTaken && value;
            s.mTaken = s.mTaken || value;
            break;
        }
        case eElse: {
            Section& s = stack.back();
            // Marking the section as taken keeps any later branch of it from becoming active.
            s.mActive = s.mParentActive && !s.mTaken;
            s.mTaken = true;
            break;
        }
        case eEndif: stack.pop_back(); break;
        }
    }
    return true;
}
