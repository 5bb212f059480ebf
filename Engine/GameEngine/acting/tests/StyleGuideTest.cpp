/*
 * Exercises style guides through storing, loading, lookup, editing, copying and undo files. Many
 * tests start from the two-class guide of Fill, turn it into bytes with Write or OlderForm, alter
 * those bytes or the guide where needed, and read them into another guide. The captured log text
 * is part of the expected result: a load without repairs says nothing, a repaired one names what
 * it changed. That text piles up during a test, so it is cleared before a later load whose
 * messages are checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "acting/guides/StyleGuide.h"
#include "acting/tests/ActingTestSupport.h"
#include "meta/MetaStream.h"
#include "propertyset/PropertySet.h"
#include "resource/Handle.h"

namespace acting_test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

// Style guides: the stored form and its older form, the repairs of a load,
// lookups, editing and the undo file.
class StyleGuideTest : public ActingTest {
protected:
    // Two classes: "Calm" (alternate "Quiet", a palette with a resource, a
    // second group with an idle) and "Angry", the default.
    static void Fill(StyleGuide& guide)
    {
        // The priority is set on the class and a fade time on the guide, so tests can tell
        // inherited values from stored ones: "Hands" reports the class's 7, "Angry" the guide's
        // 0.75.
        ActingPaletteClass* calm = guide.AddPaletteClass(true);
        calm->mName = "Calm";
        calm->mAlternateNames.Add("Quiet");
        calm->SetPriority(7);
        ActingPalette* palette = calm->AddPalette();
        palette->mName = "Hands";
        palette->AddResource("wave.anm")->SetFadeTime(0.5f);
        calm->AddPaletteGroup("Seated")->mIdle.SetName("sit.anm");
        ActingPaletteClass* angry = guide.AddPaletteClass(true);
        angry->mName = "Angry";
        // The default is held as a class id, so it is set after "Angry" has been added and has
        // one.
        guide.SetDefaultPaletteClass(angry->miUniqueID);
        guide.mbGeneratesLookAts = false;
        guide.SetFadeTime(0.75f);
    }

    static std::vector<std::string> ClassNames(const StyleGuide& guide)
    {
        std::vector<std::string> names;
        for (const Ptr<ActingPaletteClass>& c : guide.mPaletteClassPtrs)
            names.emplace_back(c->mName.c_str());
        return names;
    }

    // The older form: the classes by value among the members, the default by
    // index, no class count after the members.
    static std::vector<uint8_t> OlderForm(StyleGuide& guide)
    {
        // The copies must be made before ClearPaletteClasses drops the originals. The guide passed
        // in is used up: a test has to read what it needs from its class list, such as an id,
        // beforehand.
        for (const Ptr<ActingPaletteClass>& c : guide.mPaletteClassPtrs)
            guide.mPaletteClasses.Add(*c);
        guide.ClearPaletteClasses();
        // With the flags at 0, kClassesFollow is unset. The global serialize function is called
        // directly because Write gives the current form and sets that flag.
        guide.mFlags.mFlags = 0;
        MetaStreamMemory stream;
        EXPECT_NE(::MetaOperation_Serialize(&guide, ::GetMetaClassDescription<StyleGuide>(), nullptr, &stream),
                  eMetaOp_Fail);
        return stream.GetBytes();
    }
};

TEST_F(StyleGuideTest, AGuideReadsBackEqualAndWritesTheSameBytes)
{
    StyleGuide source;
    Fill(source);
    const std::vector<uint8_t> bytes = Write(source);
    StyleGuide read;
    ASSERT_TRUE(Read(read, bytes));
    EXPECT_THAT(Texts(), IsEmpty());
    EXPECT_THAT(ClassNames(read), ElementsAre("Calm", "Angry"));
    // The stored default id must lead to the object made by this load, the second class.
    EXPECT_EQ(read.GetDefaultPaletteClass(), read.GetPaletteClass(1));
    EXPECT_FALSE(read.mbGeneratesLookAts);
    EXPECT_EQ(read.miNextUniqueID, source.miNextUniqueID);
    EXPECT_EQ(read.GetFadeTime(), 0.75f);
    // Each class inherits from the guide it was read into.
    EXPECT_EQ(read.GetPaletteClass(1)->GetFadeTime(), 0.75f);
    // The 7 was set on the class, not the palette, so this passes only if the load ties the
    // palette back to its class.
    EXPECT_EQ(read.GetPaletteClass(0)->GetPalette(0)->GetPriority(), 7);
    EXPECT_EQ(Write(read), bytes);
}

TEST_F(StyleGuideTest, AGuideWithoutClassesReadsQuietly)
{
    StyleGuide source;
    StyleGuide read;
    ASSERT_TRUE(Read(read, Write(source)));
    EXPECT_EQ(read.GetPaletteClassCount(), 0);
    // With no class to fall back on, the default stays -1 and no warning is due.
    EXPECT_EQ(read.mDefPaletteClassID, -1);
    EXPECT_THAT(Texts(), IsEmpty());
}

TEST_F(StyleGuideTest, AnOlderFileTakesItsDefaultFromTheIndexAndSavesInTheCurrentForm)
{
    StyleGuide source;
    Fill(source);
    // Taken now because OlderForm empties the list GetPaletteClass reads.
    const int angryId = source.GetPaletteClass(1)->miUniqueID;
    // With the id at -1, index 1, counted from 0, picks the second class, "Angry".
    source.mDefPaletteClassID = -1;
    source.mDefPaletteClassIndex = 1;
    WritePayloadFile(FolderFile("old.style"), OlderForm(source));

    Handle<StyleGuide> handle("old.style");
    StyleGuide* guide = handle.GetObject();
    ASSERT_NE(guide, nullptr);
    EXPECT_THAT(Texts(), Contains("Updated StyleGuide: \"old.style\" to most recent version."));
    EXPECT_THAT(ClassNames(*guide), ElementsAre("Calm", "Angry"));
    EXPECT_EQ(guide->mDefPaletteClassID, angryId);
    EXPECT_EQ(guide->mDefPaletteClassIndex, -1);
    // The load moves the classes to mPaletteClassPtrs; leftovers here would be a second set of the
    // same classes.
    EXPECT_TRUE(guide->mPaletteClasses.IsEmpty());
    EXPECT_EQ(guide->GetPaletteClass(0)->GetPalette(0)->mResourcePtrs.GetSize(), 1);
    EXPECT_EQ(guide->GetPaletteClass(0)->GetPriority(), 7);

    // Saved again, it is the current form: read back, it says nothing.
    const std::vector<uint8_t> current = Write(*guide);
    EXPECT_TRUE(guide->mFlags.Test(StyleGuide::kClassesFollow));
    // The update message of the first load would otherwise still be there and fail the check for
    // silence.
    mCapture.Clear();
    StyleGuide again;
    ASSERT_TRUE(Read(again, current));
    EXPECT_THAT(Texts(), IsEmpty());
    EXPECT_EQ(again.mDefPaletteClassID, angryId);
    EXPECT_EQ(Write(again), current);
}

TEST_F(StyleGuideTest, ABadOlderIndexAndAMissingDefaultFallBackToTheFirstClass)
{
    StyleGuide source;
    Fill(source);
    // Two classes make 0 and 1 the valid indexes, so 5 falls back to "Calm". The fallback warning
    // comes before the update message, and ElementsAre pins that order.
    source.mDefPaletteClassIndex = 5;
    StyleGuide read;
    ASSERT_TRUE(Read(read, OlderForm(source)));
    EXPECT_THAT(Texts(), ElementsAre("Warning, invalid default palette class specified for StyleGuide \"\".  Setting "
                                     "default to be ActingPaletteClass \"Calm\"",
                                     "Updated StyleGuide: \"\" to most recent version."));
    EXPECT_EQ(read.GetDefaultPaletteClass(), read.GetPaletteClass(0));

    StyleGuide noDefault;
    Fill(noDefault);
    // No class has id 99. This is the current form's counterpart of a bad index, with its own
    // wording and no update message. It is read into a guide that already holds classes from the
    // first load.
    noDefault.mDefPaletteClassID = 99;
    mCapture.Clear();
    ASSERT_TRUE(Read(read, Write(noDefault)));
    EXPECT_THAT(Texts(), ElementsAre("Warning, no default palette class specified for StyleGuide \"\".  Setting "
                                     "default to be ActingPaletteClass \"Calm\""));
    EXPECT_EQ(read.GetDefaultPaletteClass(), read.GetPaletteClass(0));
}

TEST_F(StyleGuideTest, ClassesWithoutIdsGetFreshOnesInOrder)
{
    StyleGuide source;
    Fill(source);
    // An id of 0 counts as missing. The load hands out ids from the stored miNextUniqueID in class
    // order: 40 to "Calm", 41 to "Angry", with one warning each.
    source.GetPaletteClass(0)->miUniqueID = 0;
    source.GetPaletteClass(1)->miUniqueID = 0;
    source.mDefPaletteClassID = 0;
    source.miNextUniqueID = 40;
    StyleGuide read;
    ASSERT_TRUE(Read(read, Write(source)));
    EXPECT_EQ(read.GetPaletteClass(0)->miUniqueID, 40);
    EXPECT_EQ(read.GetPaletteClass(1)->miUniqueID, 41);
    EXPECT_EQ(CountLinesStartingWith("Warning: While serializing ActingPaletteClass "), 2);
    EXPECT_EQ(read.GetDefaultPaletteClass(), read.GetPaletteClass(0));
}

TEST_F(StyleGuideTest, ANameWinsOverAnAlternateNameOfAnEarlierClass)
{
    StyleGuide guide;
    Fill(guide);
    // "Calm" comes earlier and has the alternate "Quiet", so a search trying name and alternates
    // class by class would stop there. Names of the whole list have to be compared before
    // alternates. Case is ignored, but a part of a name such as "Quie" finds nothing.
    ActingPaletteClass* third = guide.AddPaletteClass(true);
    third->mName = "quiet";
    EXPECT_EQ(guide.FindPaletteClass("QUIET"), third);
    guide.RemovePaletteClass(third->miUniqueID);
    EXPECT_EQ(guide.FindPaletteClass("QUIET"), guide.GetPaletteClass(0));
    EXPECT_EQ(guide.FindPaletteClass("Quie"), nullptr);
    EXPECT_EQ(guide.FindPaletteClassByUID(guide.GetPaletteClass(1)->miUniqueID), guide.GetPaletteClass(1));
}

TEST_F(StyleGuideTest, RemovingTheDefaultClassNamesTheNextOrNone)
{
    StyleGuide guide;
    Fill(guide);
    // The default id must not go on naming a removed class: "Angry" hands over to "Calm", and
    // removing "Calm" leaves -1.
    guide.RemovePaletteClass(guide.GetPaletteClass(1)->miUniqueID);
    EXPECT_EQ(guide.GetDefaultPaletteClass(), guide.GetPaletteClass(0));
    guide.RemovePaletteClass(guide.GetPaletteClass(0)->miUniqueID);
    EXPECT_EQ(guide.GetPaletteClassCount(), 0);
    EXPECT_EQ(guide.mDefPaletteClassID, -1);
    EXPECT_THAT(Texts(),
                ElementsAre("Warning, removing default palette class \"Angry\" in style guide.  Setting new default "
                            "palette class to \"Calm\"",
                            "Warning, removing default palette class \"Calm\" in style guide.  No palette classes "
                            "remain, no default specified for this style guide"));
    EXPECT_FALSE(guide.SetDefaultPaletteClass(1));
}

TEST_F(StyleGuideTest, TheUserClassIsMadeOnce)
{
    StyleGuide guide;
    ActingPaletteClass* user = guide.GetUserPaletteClass();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->mName, StyleGuide::kUserPaletteClassName);
    EXPECT_EQ(guide.GetUserPaletteClass(), user);
    // Making the user class does not make it the default, though it is the guide's sole class.
    EXPECT_EQ(guide.mDefPaletteClassID, -1);
}

// A copy holds its own classes with the same ids, below its own overrides.
TEST_F(StyleGuideTest, CopiesOwnTheirClasses)
{
    // On the heap so it can be destroyed before the copy is used. A copy that shared classes, or
    // still looked to the source for inherited values, would then read freed memory.
    auto* source = new StyleGuide;
    Fill(*source);
    StyleGuide copy(*source);
    const std::vector<uint8_t> bytes = Write(*source);
    delete source;
    const std::vector<uint8_t> copied = Write(copy);
    // Asserted first because the loop indexes both arrays by the length of one.
    ASSERT_EQ(copied.size(), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(copied[i], bytes[i]) << i;
    EXPECT_EQ(copy.GetPaletteClass(1)->GetFadeTime(), 0.75f);
}

TEST_F(StyleGuideTest, TheResourceNamesOfGroupsAndPalettes)
{
    StyleGuide guide;
    Fill(guide);
    Set<String> names;
    guide.CollectResourceNames(names);
    // The set gives its names in sorted order, so the group's idle precedes the palette's
    // animation, although the palette was filled first.
    EXPECT_THAT(std::vector<String>(names.begin(), names.end()), ElementsAre("sit.anm", "wave.anm"));
}

// Every cut of a stored guide, and counts past the end, fail with one line and
// leave no class behind.
TEST_F(StyleGuideTest, BadStoredGuidesFailWithOneLine)
{
    StyleGuide source;
    Fill(source);
    const std::vector<uint8_t> whole = Write(source);
    // Stops one byte short of the whole stream, which would load.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        mCapture.Clear();
        StyleGuide read;
        EXPECT_FALSE(Read(read, std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(cut))));
        EXPECT_EQ(read.GetPaletteClassCount(), 0);
        int failures = 0;
        // Each matching line adds 1. A sum of 1 means the failure is reported once and not again
        // by the levels it passes through.
        for (const std::string& text : Texts())
            failures += text.find("::MetaOperation_Serialize: \"") != std::string::npos;
        EXPECT_EQ(failures, 1) << mCapture.Text();
    }
}

TEST_F(StyleGuideTest, AClassCountPastTheStreamFails)
{
    // A guide without classes ends with its 32-bit class count. Overwriting those last four bytes
    // claims 1000 classes with no data behind them.
    StyleGuide source;
    std::vector<uint8_t> bytes = Write(source);
    const int32_t count = 1000;
    std::memcpy(bytes.data() + bytes.size() - sizeof(count), &count, sizeof(count));
    StyleGuide read;
    EXPECT_FALSE(Read(read, bytes));
    EXPECT_THAT(Texts(), ElementsAre("StyleGuide::MetaOperation_Serialize: \"\": 1000 palette classes do not fit the "
                                     "stream."));
}

// Undo files go into "Undo" of the user location, under one plain name.
TEST_F(StyleGuideTest, UndoNamesMustBePlainFileNames)
{
    mFileSys.SetLocation(FileSysBase::eUserLocation, mpDirectory);
    StyleGuide guide;
    Fill(guide);
    // Six names, one warning each: separators of both kinds, ".." alone or inside a name, and the
    // empty name. The folder must not even be created for them.
    for (const char* bad : {"../x", "a/b", "a\\b", "..", "x..y", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(guide.WriteUndoFile(bad));
    }
    EXPECT_EQ(CountLinesStartingWith("StyleGuide::WriteUndoFile: Warning, "), 6);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(mDir.path()) / "Undo"));
    // The same name twice gets the numbers 0 and 1, so the second file does not replace the first.
    EXPECT_TRUE(guide.WriteUndoFile("calm.style"));
    EXPECT_TRUE(guide.WriteUndoFile("calm.style"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(mDir.path()) / "Undo" / "undo_0_calm.style"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(mDir.path()) / "Undo" / "undo_1_calm.style"));
}

} // namespace
} // namespace acting_test
