/*
 * Runs a rule: tests its conditions, then runs one of its action groups on the logic set. The
 * inactive mark in the run-time set gates both steps, and RunActions sets it for a run-once rule
 * after a real change. BindRuntimeProps fetches the set that holds the mark.
 */
#include "core/console/ConsoleBase.h"
#include "dlg/rules/Rule.h"
#include "shell/seams/ServicesSeam.h"

bool Rule::IsActive()
{
    PropertySet* runtime = mhRuntimeProps.GetObject();
    if (!runtime)
        return true;
    bool inactive = false;
    runtime->GetKeyValue<bool>(Symbol(kInactiveKey), inactive, 1);
    return !inactive;
}

void Rule::SetInactive()
{
    if (PropertySet* runtime = mhRuntimeProps.GetObject())
        runtime->SetKeyValue<bool>(Symbol(kInactiveKey), true, true);
}

bool Rule::TestConditions()
{
    return IsActive() && mConditions.Evaluate(mhLogicProps);
}

void Rule::PerformActions()
{
    RunActions(mActions);
}

void Rule::PerformElseActions()
{
    RunActions(mElse);
}

// An inactive rule takes the else branch, where RunActions stops it again.
void Rule::Execute()
{
    if (TestConditions())
        PerformActions();
    else
        PerformElseActions();
}

void Rule::RunActions(LogicGroup& group)
{
    if (!IsActive() || !group.PerformActions(mhLogicProps))
        return;
    ConsolePrintf(1, nullptr, "Executed Rule: \"%s\"\n", mName.c_str());
    if (mFlags.mFlags & eRunOnce) {
        SetInactive();
        ConsolePrintf(1, nullptr, "Setting Rule to Inactive: \"%s\"\n", mName.c_str());
    }
}

// File "scenes/intro.dlg" and rule "Door.Open/1" give "intro:  DoorOpen1".
String Rule::GetRuntimePropsName(const String& fileName, const String& ruleName)
{
    std::string name = fileName.FileNameWithoutExtension().ToStdString();
    name += ":  ";
    for (const char c : ruleName.ToStdString()) {
        if (c != '.' && c != '\\' && c != '/')
            name += c;
    }
    return String(name.c_str());
}

void Rule::BindRuntimeProps(const String& fileName)
{
    mhRuntimeProps = ServicesSeam::Get().SaveGameGetRuntimeProperties(GetRuntimePropsName(fileName, mName));
    PropertySet* runtime = mhRuntimeProps.GetObject();
    // A mark already there is kept, so a rule that went inactive stays so when bound again.
    if (runtime && !runtime->ExistKey(Symbol(kInactiveKey), true))
        runtime->SetKeyValue<bool>(Symbol(kInactiveKey), false, true);
}
