// The mail group: the script face of a console mail service this platform
// does not have. Every function reads its words and answers a fixed empty
// result; no mail is made, sent or kept. Scripts still test the mailbox and
// address-type words, so those decide between an empty answer and nil.

#include <string_view>

#include "resource/HandleBase.h"
#include "script/bindings/ScriptBindingGroups.h"
#include "script/values/HandleFromLuaArg.h"
#include "scriptfunctions/ScriptFunctionFrame.h"
#include "shell/GameEngine.h"

namespace {

constexpr std::string_view kMailboxes[] = {"inbox", "outbox"};
constexpr std::string_view kAddressTypes[] = {"public_email", "console_email", "console_app"};

template <size_t N>
bool IsWordOf(const String& word, const std::string_view (&words)[N])
{
    for (std::string_view known : words)
        if (word.IsEqualNoCase(known))
            return true;
    return false;
}

// The fixed answers.
int False(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushboolean(L, 0);
    return frame.Return();
}

int Zero(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushinteger(L, 0);
    return frame.Return();
}

int Nil(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushnil(L);
    return frame.Return();
}

int EmptyText(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_pushliteral(L, "");
    return frame.Return();
}

int EmptyTable(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    frame.Clear();
    lua_newtable(L);
    return frame.Return();
}

// false, with the busy mark around the work there is not.
int AnswerFalseWhileBusy(const ScriptFunctionFrame& frame)
{
    frame.Clear();
    GameEngine::SetBusy(true);
    GameEngine::SetBusy(false);
    lua_pushboolean(frame.L(), 0);
    return frame.Return();
}

int FalseWhileBusy(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    return AnswerFalseWhileBusy(frame);
}

// The arguments come back: the stack is not cleared.
int MailInit(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    return frame.Return();
}

// 0 for an address-type word, nil for any other.
int MailCreateEmail(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const String type = frame.Text(1);
    frame.Clear();
    if (IsWordOf(type, kAddressTypes))
        lua_pushinteger(L, 0);
    else
        lua_pushnil(L);
    return frame.Return();
}

// The file is read as any resource argument is, for nothing.
int MailAddEmailFileAttachment(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    GetAnyHandleFromLuaArg(L, 2);
    return AnswerFalseWhileBusy(frame);
}

// The mailbox word is compared and nothing follows.
int MailCheckMailboxEmail(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    static_cast<void>(IsWordOf(frame.Text(1), kMailboxes));
    frame.Clear();
    return frame.Return();
}

// The address type and the flag would be read from calls of two and three
// arguments; nothing here uses them.
int MailGetMailboxEmailIDs(lua_State* L)
{
    ScriptFunctionFrame frame(L);
    const bool mailbox = IsWordOf(frame.Text(1), kMailboxes);
    frame.Clear();
    if (mailbox)
        lua_newtable(L);
    else
        lua_pushnil(L);
    return frame.Return();
}

ScriptBindingGroup& sGroup = GetScriptBindingGroup(eScriptGroupMail);
ScriptBindingEntry sMailInit(sGroup, &MailInit, "MailInit");
ScriptBindingEntry sMailBeginSession(sGroup, &False, "MailBeginSession");
ScriptBindingEntry sMailEndSession(sGroup, &False, "MailEndSession");
ScriptBindingEntry sMailGetAllContactIDs(sGroup, &EmptyTable, "MailGetAllContactIDs");
ScriptBindingEntry sMailGetContactName(sGroup, &EmptyText, "MailGetContactName");
ScriptBindingEntry sMailGetContactProps(sGroup, &Nil, "MailGetContactProps");
ScriptBindingEntry sMailGetContactAddressType(sGroup, &Nil, "MailGetContactAddressType");
ScriptBindingEntry sMailCreateEmail(sGroup, &MailCreateEmail, "MailCreateEmail");
ScriptBindingEntry sMailSetEmailSubject(sGroup, &False, "MailSetEmailSubject");
ScriptBindingEntry sMailSetEmailText(sGroup, &False, "MailSetEmailText");
ScriptBindingEntry sMailAddEmailRecipient(sGroup, &False, "MailAddEmailRecipient");
ScriptBindingEntry sMailAddEmailFileAttachment(sGroup, &MailAddEmailFileAttachment, "MailAddEmailFileAttachment");
ScriptBindingEntry sMailCanBeSent(sGroup, &False, "MailCanBeSent");
ScriptBindingEntry sMailSendAllEmails(sGroup, &Zero, "MailSendAllEmails");
ScriptBindingEntry sMailCheckMailboxEmail(sGroup, &MailCheckMailboxEmail, "MailCheckMailboxEmail");
ScriptBindingEntry sMailGetNumMailboxEmails(sGroup, &Zero, "MailGetNumMailboxEmails");
ScriptBindingEntry sMailGetMailboxEmailIDs(sGroup, &MailGetMailboxEmailIDs, "MailGetMailboxEmailIDs");
ScriptBindingEntry sMailGetMailboxEmailSubject(sGroup, &EmptyText, "MailGetMailboxEmailSubject");
ScriptBindingEntry sMailGetMailboxEmailText(sGroup, &EmptyText, "MailGetMailboxEmailText");
ScriptBindingEntry sMailGetMailboxEmailNumAttachments(sGroup, &Zero, "MailGetMailboxEmailNumAttachments");
ScriptBindingEntry sMailSaveMailboxEmailAttachmentAs(sGroup, &FalseWhileBusy, "MailSaveMailboxEmailAttachmentAs");
ScriptBindingEntry sMailDeleteMailboxEmail(sGroup, &FalseWhileBusy, "MailDeleteMailboxEmail");

} // namespace
