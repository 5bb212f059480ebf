/*
 * Fills in the pure virtual methods of the mail classes with fixed answers, so callers need no
 * special case for a platform without mail. What is not overridden keeps the base's answer: the
 * service reports itself unavailable and signed out, and creating an authored e-mail gives null.
 */
#pragma once

#include "shell/mail/KRVMail.h"

// The inert mail service of this platform: every operation does nothing or
// answers empty or negative.

class KRVContactLinux : public KRVContact {
public:
    String GetName() override { return String(); }
};

class KRVAuthoredEmailLinux : public KRVAuthoredEmail {
public:
    using KRVAuthoredEmail::KRVAuthoredEmail;

    void SetSubject(const String&) override {}
    void SetBody(const String&) override {}
    bool AddRecipient(int) override { return false; }
    bool AttachImage(HandleBase image) override
    {
        // The base class promises to release the handle whatever the answer, so it is cleared even
        // though the image is refused.
        image.Clear();
        return false;
    }
    bool RemoveRecipient(int) override { return false; }
    bool Send() override { return false; }
};

class KRVMailboxEmailLinux : public KRVMailboxEmail {
public:
    String GetSubject() override { return String(); }
    String GetBody() override { return String(); }
    int GetSenderId() override { return 0; }
    bool MarkRead(int, int) override { return false; }
};

class KRVMailLinux : public KRVMail {
public:
    int GetUnreadCount() override { return 0; }
    // No contact is made or stored, and the invalid id tells the caller so.
    int AddContact(const String&) override { return UID::InvalidID(); }
    bool BlockContact(int) override { return false; }
    // An empty pointer for any mailbox and index, so callers must test it before use.
    Ptr<KRVMailboxEmail> GetMailboxEmail(int, int) override { return Ptr<KRVMailboxEmail>(); }
    bool DeleteMailboxEmail(int, int) override { return false; }
    void Refresh() override {}
};
