/*
 * Covers the shared mail service, which answers every request tried here with a refusal or an
 * empty value, and the store beneath it, which owns the contacts and emails placed in its maps.
 */
#include <gtest/gtest.h>

#include "shell/mail/KRVMailLinux.h"

namespace {

TEST(MailTest, TheServiceIsInert)
{
    Ptr<KRVMail> mail = KRVMail::GetInstance();
    ASSERT_TRUE(mail);
    EXPECT_EQ(KRVMail::GetInstance().get(), mail.get());
    // Shutdown runs first, so the answers below hold for a service that has already been shut
    // down.
    mail->Shutdown();
    EXPECT_FALSE(mail->IsAvailable());
    EXPECT_FALSE(mail->IsSignedIn());
    EXPECT_EQ(mail->GetUnreadCount(), 0);
    EXPECT_EQ(mail->AddContact("someone"), UID::InvalidID());
    EXPECT_FALSE(mail->BlockContact(1));
    EXPECT_EQ(mail->SendEmail(1, "s", "b"), 0);
    EXPECT_FALSE(mail->CreateAuthoredEmail(0, "s", "b"));
    EXPECT_FALSE(mail->GetMailboxEmail(0, 0));
    EXPECT_FALSE(mail->DeleteMailboxEmail(0, 0));
    EXPECT_TRUE(mail->mContacts.empty());
}

TEST(MailTest, ClearingTheStoreDeletesItsContactsAndEmails)
{
    KRVMailLinux mail;
    auto* contact = new KRVContactLinux();
    // The id goes into the object and also serves as its map key; the lookups below use it.
    contact->miUniqueID = mail.NextUniqueID(true);
    mail.mContacts[contact->miUniqueID] = contact;
    auto* email = new KRVAuthoredEmailLinux(3);
    email->miUniqueID = mail.NextUniqueID(true);
    mail.mAuthoredEmails[email->miUniqueID] = email;
    EXPECT_EQ(mail.FindContact(contact->miUniqueID), contact);
    EXPECT_EQ(mail.FindAuthoredEmail(email->miUniqueID), email);
    EXPECT_EQ(mail.FindContact(99), nullptr);
    EXPECT_TRUE(email->IsEditable());
    EXPECT_FALSE(email->AttachImage(HandleBase()));
    // Both raw pointers dangle after this call, so only the maps are examined.
    mail.Clear(); // ASan reports a leak or a double delete
    EXPECT_TRUE(mail.mContacts.empty());
    EXPECT_TRUE(mail.mAuthoredEmails.empty());
}

} // namespace
