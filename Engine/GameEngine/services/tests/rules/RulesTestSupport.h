#pragma once

#include <string>
#include <vector>

#include "../saves/SaveGameTestSupport.h"
#include "dlg/rules/LogicGroup.h"
#include "services/logic/GameLogic.h"

namespace services_test {

// The saves' fixture with the game-logic set started: "Gold" 5, "Speed" 2.5,
// "Door" true and "Name" "Bo" of its own, "Base" 1 from its default parent.
class RulesTest : public SaveGameTest {
protected:
    void SetUp() override
    {
        SaveGameTest::SetUp();
        mpEngine->mhPrefs = NewSet("prefs.prop").GetHandle();
        NewSet("defaults.prop").SetKeyValue<int>(Symbol("Base"), 1, true);
        GameEngine::GetLoadedPrefs()->SetKeyValue<String>(Symbol(GameLogic::kDefaultsPreference),
                                                          String("defaults.prop"), true);
        GameLogic::Initialize();
        Logic().SetKeyValue<int>(Symbol("Gold"), 5, true);
        Logic().SetKeyValue<float>(Symbol("Speed"), 2.5f, true);
        Logic().SetKeyValue<bool>(Symbol("Door"), true, true);
        Logic().SetKeyValue<String>(Symbol("Name"), String("Bo"), true);
        mCapture.Clear();
    }
    void TearDown() override
    {
        GameLogic::Shutdown();
        mpEngine->mhPrefs = Handle<PropertySet>();
        SaveGameTest::TearDown();
    }

    static PropertySet& Logic() { return *GameLogic::GetLogicProps()->GetObject(); }
    static Handle<PropertySet> LogicHandle() { return *GameLogic::GetLogicProps(); }

    // The texts of the captured lines.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            texts.push_back(line.text);
        return texts;
    }

    // The int under the key (parents searched), or -999 when there is none.
    static int IntOf(PropertySet& set, const char* key)
    {
        int value = -999;
        set.GetKeyValue<int>(Symbol(key), value, 1);
        return value;
    }
};

// The item stored under `name`, working on `target`.
inline LogicGroup::LogicItem& AddItem(LogicGroup& group, const char* name, const char* target = "Game Logic")
{
    group.SetItem(name, LogicGroup::LogicItem(target));
    return *group.FindItem(name);
}

// A key to test: its value, comparison code and negation.
template <class T>
void Compare(LogicGroup::LogicItem& item, const char* key, T value, int code = 0, bool negate = false)
{
    item.SetKeyValue<T>(Symbol(key), value, true);
    item.mKeyComparisonList[Symbol(key)] = code;
    if (negate)
        item.mKeyNegateList[Symbol(key)] = true;
}

// A key to apply: its value and action code.
template <class T>
void Act(LogicGroup::LogicItem& item, const char* key, T value, int code = 0)
{
    item.SetKeyValue<T>(Symbol(key), value, true);
    item.mKeyActionList[Symbol(key)] = code;
}

} // namespace services_test
