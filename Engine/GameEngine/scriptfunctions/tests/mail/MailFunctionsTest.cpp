// The mail functions that take the busy mark give it back: a mark left taken
// would keep the engine's busy indicator on for good.

#include "scriptfunctions/tests/ScriptFunctionTestSupport.h"
#include "shell/GameEngine.h"

namespace scriptfunctions_test {
namespace {

using Strings = std::vector<std::string>;

class MailFunctionsTest : public ScriptFunctionTest {};

TEST_F(MailFunctionsTest, TheBusyMarkIsGivenBack)
{
    ASSERT_EQ(GameEngine::GetBusyCount(), 0);
    const char* const calls[] = {
        "MailAddEmailFileAttachment(0, 'notes.txt')",
        "MailSaveMailboxEmailAttachmentAs('inbox', 3, 0, 'copy.txt')",
        "MailDeleteMailboxEmail('outbox', 3)",
    };
    for (const char* call : calls) {
        EXPECT_EQ(Results(call), Strings{"false"}) << call;
        EXPECT_EQ(GameEngine::GetBusyCount(), 0) << call;
    }
}

} // namespace
} // namespace scriptfunctions_test
