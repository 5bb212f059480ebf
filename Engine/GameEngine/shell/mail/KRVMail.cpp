/*
 * Looks up, erases and clears the contacts and authored e-mails that the service keeps by id. The
 * maps hold the only record of these objects here, and the service deletes them itself.
 */
#include "shell/mail/KRVMail.h"

#include "shell/mail/KRVMailLinux.h"

KRVMail::~KRVMail()
{
    // Clear empties both maps, so running it at shutdown and again here deletes nothing twice.
    Clear();
}

KRVContact* KRVMail::FindContact(int id)
{
    Ptr<KRVContact>* found = mContacts.Find(id);
    return found ? found->get() : nullptr;
}

KRVAuthoredEmail* KRVMail::FindAuthoredEmail(int id)
{
    Ptr<KRVAuthoredEmail>* found = mAuthoredEmails.Find(id);
    return found ? found->get() : nullptr;
}

void KRVMail::EraseContact(int id)
{
    auto it = mContacts.find(id);
    if (it == mContacts.end())
        return;
    // The pointer is read before the erase, which invalidates the iterator; the entry is gone by
    // the time the object is deleted.
    KRVContact* contact = it->second.get();
    mContacts.erase(it);
    delete contact;
}

void KRVMail::EraseAuthoredEmail(int id)
{
    auto it = mAuthoredEmails.find(id);
    if (it == mAuthoredEmails.end())
        return;
    KRVAuthoredEmail* email = it->second.get();
    mAuthoredEmails.erase(it);
    delete email;
}

void KRVMail::GetContactIds(Set<int>& out) const
{
    for (const auto& entry : mContacts)
        out.insert(entry.first);
}

void KRVMail::Clear()
{
    for (auto& entry : mContacts)
        delete entry.second.get();
    mContacts.clear();
    for (auto& entry : mAuthoredEmails)
        delete entry.second.get();
    mAuthoredEmails.clear();
}

Ptr<KRVMail> KRVMail::GetInstance()
{
    // Built on the first call and kept until the process ends; every later call points to the same
    // object.
    static KRVMailLinux sMail;
    return Ptr<KRVMail>(&sMail);
}
