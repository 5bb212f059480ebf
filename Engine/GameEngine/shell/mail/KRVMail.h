#pragma once

#include "containers/Map.h"
#include "containers/Set.h"
#include "core/object/UID.h"
#include "core/text/String.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"
#include "resource/Ptr.h"

// The in-game mail service: contacts, e-mails the player writes and e-mails
// that arrive, each kept by an id from the service. No platform here has
// mail, so the one service of the process is inert (KRVMailLinux); only its
// shutdown is ever called.

class KRVContact : public UID::Owner {
public:
    virtual String GetName() = 0;

    Handle<PropertySet> mhProperties; // the contact's own set
    PropertySet mProperties;
    int mState = 0;
};

class KRVAuthoredEmail : public UID::Owner {
public:
    explicit KRVAuthoredEmail(int kind) : mKind(kind) {}

    virtual void SetSubject(const String& subject) = 0;
    virtual void SetBody(const String& body) = 0;
    virtual bool AddRecipient(int contactId) = 0;
    // Takes the handle; it is released whatever the answer.
    virtual bool AttachImage(HandleBase image) = 0;
    virtual bool RemoveRecipient(int contactId) = 0;
    virtual bool IsEditable() { return true; }
    virtual bool Send() = 0;

    int mKind;
};

class KRVMailboxEmail : public UID::Owner {
public:
    virtual String GetSubject() = 0;
    virtual String GetBody() = 0;
    virtual int GetSenderId() = 0;
    virtual bool MarkRead(int mailbox, int flags) = 0;
};

class KRVMail : public UID::Generator {
public:
    KRVMail() = default;
    KRVMail(const KRVMail&) = delete;
    KRVMail& operator=(const KRVMail&) = delete;
    // Deletes every contact and authored e-mail.
    ~KRVMail() override;

    virtual void Initialize() {}
    // Called by the engine's shutdown.
    virtual void Shutdown() {}
    virtual bool IsAvailable() { return false; }
    virtual bool IsSignedIn() { return false; }
    virtual int GetUnreadCount() = 0;
    // The new contact's id.
    virtual int AddContact(const String& address) = 0;
    virtual bool BlockContact(int contactId) = 0;
    virtual int SendEmail(int /*contactId*/, const String& /*subject*/, const String& /*body*/) { return 0; }
    virtual Ptr<KRVAuthoredEmail> CreateAuthoredEmail(int /*kind*/, const String& /*subject*/, const String& /*body*/)
    {
        return Ptr<KRVAuthoredEmail>();
    }
    virtual Ptr<KRVMailboxEmail> GetMailboxEmail(int mailbox, int index) = 0;
    virtual bool DeleteMailboxEmail(int mailbox, int index) = 0;
    virtual void Refresh() = 0;

    // Null when absent.
    KRVContact* FindContact(int id);
    KRVAuthoredEmail* FindAuthoredEmail(int id);
    // Erase the entry and delete its object.
    void EraseContact(int id);
    void EraseAuthoredEmail(int id);
    void GetContactIds(Set<int>& out) const;
    // Deletes every contact and authored e-mail (the engine's shutdown).
    void Clear();

    // The process's mail service, built before start-up.
    static Ptr<KRVMail> GetInstance();

    Map<int, Ptr<KRVContact>> mContacts;
    Map<int, Ptr<KRVAuthoredEmail>> mAuthoredEmails;
    bool mbOpen = false;
    bool mbBusy = false;
};
