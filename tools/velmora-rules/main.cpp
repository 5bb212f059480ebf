// velmora-rules: writes ".rules" rule sets from a small text description
// (see RulesText.h) through the engine's writer, and prints them back as the
// engine's cache loads them. Rule files are never committed: tests and fuzz
// seeds are made with this tool.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>

#include "common/DescriptionTool.h"
#include "common/ToolFolderEngine.h"
#include "meta/MetaOperations.h"
#include "resource/Handle.h"
#include "RulesText.h"
#include "services/rules/Rules.h"

namespace {

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eServices>;

// Passes no naming function, so the rule set gets no name from here.
std::string Write(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    return tool_support::WriteDescribed<Engine, Rules>(&BuildRulesFromText, descriptionPath, text, outPath);
}

// Gives the type name, a tab and the value's text, thus two columns of the key line; a key without
// a type or a value gives a single "?".
std::string ValueText(const PropertySet::KeyInfo& key)
{
    MetaClassDescription* type = key.mValue.GetType();
    const void* value = key.mValue.GetValue();
    if (!type || !value)
        return "?";
    String text;
    // The operation takes an untyped, non-const pointer, hence the cast; the text comes back
    // through the last argument.
    PerformMetaOperation(const_cast<void*>(value), type, nullptr, eMetaOpToString, &MetaOperation_ToString, &text);
    return type->GetTypeName().ToStdString() + "\t" + text.ToStdString();
}

// "-" keeps a key that is missing from the list apart from one stored with 0. A condition written
// by this tool has not and compare entries but no action entry, so a plain == test shows 0, 0 and
// "-". The cast to int lets one template print both flags and codes.
template <class V>
std::string Listed(const Map<Symbol, V>& list, Symbol key)
{
    const V* found = list.Find(key);
    return found ? std::to_string(int(*found)) : "-";
}

// Each item's keys by Symbol: value, then negate, comparison and action.
void PrintGroup(const char* name, const LogicGroup& group, int depth)
{
    // "%*s" with an empty string prints only the indent. At depth 1 the group is indented by 2
    // blanks, its items by 4 and their keys by 6.
    std::printf("%*s%s\toperator\t%d\tgroup operator\t%d\ttype\t%d\tname\t%s\titems\t%zu\tgroups\t%d\n", depth * 2, "",
                name, group.mOperator, group.mGroupOperator, group.mType, group.mName.c_str(), group.mItems.size(),
                group.mLogicGroups.GetSize());
    for (const auto& [itemName, item] : group.mItems) {
        std::printf("%*sitem\t%s\ttarget\t%s\n", depth * 2 + 2, "", itemName.c_str(), item.mName.c_str());
        for (const PropertySet::KeyInfo& key : item.mKeyMap) {
            std::printf("%*skey\t%016" PRIx64 "\t%s\tnot\t%s\tcompare\t%s\taction\t%s\n", depth * 2 + 4, "",
                        key.mKeyName.mCrc64, ValueText(key).c_str(), Listed(item.mKeyNegateList, key.mKeyName).c_str(),
                        Listed(item.mKeyComparisonList, key.mKeyName).c_str(),
                        Listed(item.mKeyActionList, key.mKeyName).c_str());
        }
    }
    // Nested groups go one level deeper and come after the items of their parent, so a "group"
    // line inside a depth 1 group is indented by 4.
    for (const LogicGroup& nested : group.mLogicGroups)
        PrintGroup("group", nested, depth + 1);
}

// Returns the problem as text, or an empty string once everything is printed. Both failure checks
// come before the first printf, so a refused file leaves no partial listing.
std::string Print(const std::string& path)
{
    const std::string unreadable = "\"" + path + "\" is not a readable rule file";
    if (!std::ifstream(path))
        return unreadable;
    // The engine must exist before the handle, which finds the rule set by the name the engine
    // took from the path, and it must outlive the handle; the order of declaration gives both.
    Engine engine(path);
    const Handle<Rules> handle{String(engine.mName.c_str())};
    Rules* rules = handle.GetObject();
    if (!rules)
        return unreadable;
    std::printf("flags\t%#x\n", rules->mFlags.mFlags);
    std::printf("logic\t%s\n", rules->mhLogicProps.GetObjectName().c_str());
    std::printf("rules\t%zu\n", rules->mRuleMap.size());
    // The three groups of a rule are printed even when empty, so a rule has at least four lines:
    // its own, if, then and else.
    for (const auto& [name, rule] : rules->mRuleMap) {
        std::printf("rule\t%s\tflags\t%#x\tcategory\t%s\truntime\t%s\n", rule->mName.c_str(), rule->mFlags.mFlags,
                    rule->mAgentCategory.c_str(), rule->mhRuntimeProps.GetObjectName().c_str());
        PrintGroup("if", rule->mConditions, 1);
        PrintGroup("then", rule->mActions, 1);
        PrintGroup("else", rule->mElse, 1);
    }
    return std::string();
}

constexpr tool_support::DescriptionTool kTool{"velmora-rules", "rules", &Write, &Print};

} // namespace

int main(int argc, char** argv)
{
    return kTool.Run(argc, argv);
}
