#pragma once

#include "containers/DCArray.h"
#include "core/list/LinkedList.h"
#include "core/text/String.h"

class GameEngineCommand;

// A named factory of one engine command. The registry (registration order)
// owns its builders; it is filled by the start-up and emptied by the
// shutdown. Main thread only.
class CommandBuilder : public ListNode<CommandBuilder, 0> {
public:
    explicit CommandBuilder(const String& name) : mName(name) {}
    virtual ~CommandBuilder() = default;
    virtual String GetName() const { return mName; }
    // A new command the caller owns.
    virtual GameEngineCommand* Create() const = 0;

    // "Run", "LoadScript" and "SetLanguageDatabase", in this order.
    static void RegisterAll();
    static void DeleteAll();
    static int GetCount();
    // Whether the command the text names wants a thread of its own; false for
    // a null or empty text or an unknown command.
    static bool WantsOwnThread(const char* text);
    // Splits the text into words (a double-quoted word may hold blanks; "/"
    // becomes "\"), runs the command the first word names exactly with the
    // others as arguments and copies its outputs. False for a null or empty
    // text and when the command fails; true, running nothing, for an unknown
    // command word.
    static bool ParseAndExecute(const char* text, DCArray<String>& outputs);

private:
    String mName;
};

template <class T>
class CommandBuilder_Typed : public CommandBuilder {
public:
    using CommandBuilder::CommandBuilder;
    GameEngineCommand* Create() const override { return new T; }
};

// One command to execute; it lives for one query or one execution.
class GameEngineCommand : public ListNode<GameEngineCommand, 0> {
public:
    virtual bool Execute(const DCArray<String>& arguments) = 0;
    virtual ~GameEngineCommand() = default;

    bool mbWantsOwnThread = false;
    DCArray<String> mOutputs;
};

// Runs the engine as a plain start does.
class Cmd_GameEngineRun : public GameEngineCommand {
public:
    bool Execute(const DCArray<String>& arguments) override;
};

// Queues the first argument as the script to load, then runs the engine.
// False, running nothing, without an argument.
class Cmd_LoadScript : public GameEngineCommand {
public:
    bool Execute(const DCArray<String>& arguments) override;
};

// Calls the script function "LanguageSetDatabase" with the first argument as
// a string value. False, running nothing, without an argument.
class Cmd_SetLanguageDatabase : public GameEngineCommand {
public:
    bool Execute(const DCArray<String>& arguments) override;
};
