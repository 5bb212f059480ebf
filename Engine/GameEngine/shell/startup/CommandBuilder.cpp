/*
 * Turns a line of text into an engine command. The first word picks a builder from a shared list,
 * the builder creates a short-lived command, and the remaining words become its arguments.
 * RegisterAll must run before any lookup can succeed, and DeleteAll frees the builders it
 * allocated.
 */
#include "shell/startup/CommandBuilder.h"

#include <cstring>

#include "core/text/TokenizeString.h"
#include "resource/seams/ScriptRuntimeSeam.h"
#include "shell/GameEngine.h"

namespace {

LinkedList<CommandBuilder, 0>& Registry()
{
    static LinkedList<CommandBuilder, 0> sRegistry;
    return sRegistry;
}

// Linear search that returns the first match, so a builder registered twice under one name leaves
// the later one unreachable.
CommandBuilder* FindBuilder(const String& word)
{
    for (CommandBuilder* builder = Registry().GetHead(); builder;
         builder = LinkedList<CommandBuilder, 0>::Next(builder)) {
        if (builder->GetName() == word)
            return builder;
    }
    return nullptr;
}

} // namespace

void CommandBuilder::RegisterAll()
{
    Registry().PushBack(new CommandBuilder_Typed<Cmd_GameEngineRun>("Run"));
    Registry().PushBack(new CommandBuilder_Typed<Cmd_LoadScript>("LoadScript"));
    Registry().PushBack(new CommandBuilder_Typed<Cmd_SetLanguageDatabase>("SetLanguageDatabase"));
}

void CommandBuilder::DeleteAll()
{
    // Each builder is unlinked before it is deleted, so the list never points at freed memory and
    // the head moves on.
    while (CommandBuilder* builder = Registry().GetHead()) {
        Registry().Remove(builder);
        delete builder;
    }
}

int CommandBuilder::GetCount()
{
    return Registry().GetCount();
}

bool CommandBuilder::WantsOwnThread(const char* text)
{
    if (!text || !*text)
        return false;
    const char* blank = std::strchr(text, ' ');
    // "LoadScript a.lua" gives "LoadScript"; text without a space is taken whole.
    const String word = blank ? String(text, size_t(blank - text)) : String(text);
    CommandBuilder* builder = FindBuilder(word);
    if (!builder)
        return false;
    // The flag lives on the command, so one is created just to read it and deleted without being
    // executed.
    GameEngineCommand* command = builder->Create();
    const bool wants = command->mbWantsOwnThread;
    delete command;
    return wants;
}

bool CommandBuilder::ParseAndExecute(const char* text, DCArray<String>& outputs)
{
    outputs.Clear();
    if (!text || !*text)
        return false;
    DCArray<String> words;
    TokenizeString(String(text), words);
    if (words.GetSize() == 0)
        return true;
    for (int i = 0; i < words.GetSize(); ++i)
        words[i].ToBackslashes();
    CommandBuilder* builder = FindBuilder(words[0]);
    // An unknown command counts as success with no outputs; false is left for null or empty text
    // and for a command that fails.
    if (!builder)
        return true;
    DCArray<String> arguments;
    for (int i = 1; i < words.GetSize(); ++i)
        arguments.Add(words[i]);
    GameEngineCommand* command = builder->Create();
    const bool result = command->Execute(arguments);
    // Copied out before the delete, as the outputs belong to the command.
    outputs = command->mOutputs;
    delete command;
    return result;
}

bool Cmd_GameEngineRun::Execute(const DCArray<String>&)
{
    GameEngine::RunCommand(nullptr);
    return true;
}

bool Cmd_LoadScript::Execute(const DCArray<String>& arguments)
{
    // Without a script name nothing is requested or run; arguments after the first are ignored.
    if (arguments.GetSize() == 0)
        return false;
    ScriptRuntimeSeam::Get().RequestLoad(arguments[0], false);
    GameEngine::RunCommand(nullptr);
    return true;
}

bool Cmd_SetLanguageDatabase::Execute(const DCArray<String>& arguments)
{
    if (arguments.GetSize() == 0)
        return false;
    // The argument is passed as a value: text from outside never becomes Lua source.
    ScriptRuntimeSeam::Get().CallFunctionWithString("LanguageSetDatabase", arguments[0]);
    return true;
}
