// A program of its own: the preferences' set type is described before the
// pass, as loading the preferences does, and nothing else is.
#include <gtest/gtest.h>

#include "meta/GetMetaClassDescription.h"
#include "propertyset/PropertySet.h"

namespace {

TEST(RegisterAllAfterPreferences, KeepsAnEarlierDescriptionAndItsPlace)
{
    ASSERT_EQ(MetaClassDescription::GetFirstDescription(), nullptr) << "something was described before the test";
    MetaClassDescription* prefs = GetMetaClassDescription<PropertySet>();
    ASSERT_EQ(MetaClassDescription::GetFirstDescription(), prefs);
    ASSERT_EQ(prefs->mNext, nullptr);
    MetaOperationDescription* operations = prefs->mFirstOperation;
    MetaMemberDescription* members = prefs->mFirstMember;
    const uint32_t flags = prefs->mFlags;
    const char* extension = prefs->mExtension;

    MetaClassDescription::RegisterAll();

    // The pass built the other 242 and left this one as its routine made
    // it, at the end of the list where it was first linked.
    int count = 0;
    MetaClassDescription* last = nullptr;
    for (MetaClassDescription* d = MetaClassDescription::GetFirstDescription(); d; d = d->mNext) {
        ++count;
        last = d;
    }
    EXPECT_EQ(count, 243);
    EXPECT_EQ(last, prefs);
    EXPECT_EQ(prefs->mFirstOperation, operations);
    EXPECT_EQ(prefs->mFirstMember, members);
    EXPECT_EQ(prefs->mFlags, flags);
    EXPECT_EQ(prefs->mExtension, extension);
    EXPECT_EQ(prefs->mSize, sizeof(PropertySet));
}

} // namespace
