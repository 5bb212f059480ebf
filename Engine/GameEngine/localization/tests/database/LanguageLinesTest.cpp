/*
 * Checks the rules by which a single line answers for its id, text, length, voice and animation.
 * Lines are put into a database held by the fixture and then asked directly, without files. Where
 * several sources could answer, the tests add them one after another, so each step shows which
 * source takes precedence. Voices come from a fake installed for the fixture's lifetime, and a
 * sound has a length only once a test has entered it there.
 */
#include <gtest/gtest.h>

#include "core/seams/Seam.h"
#include "dlg/localization/LanguageLineID.h"
#include "localization/tests/database/LanguageTestSupport.h"
#include "resource/tests/MountedCacheTest.h"
#include "shell/GameEngine.h"

namespace localization_test {
namespace {

class LanguageLinesTest : public MountedCacheTest<EngineLibrary::eLocalization> {
protected:
    void SetUp() override
    {
        MountedCacheTest::SetUp();
        GetMetaClassDescription<FakeVoiceSound>();
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            lines.push_back(line.text);
        return lines;
    }

    // The swap below refers to this object and is destroyed before it, as members go in reverse
    // order of declaration.
    FakeVoices mVoices;
    ScopedSwap<SoundResources> mInstallVoices{&mVoices};
    LanguageDB mDB;
};

TEST_F(LanguageLinesTest, LineIdsAtTheFieldExtremes)
{
    struct Case {
        uint32_t project, database, line, id;
    };
    // The fields take 11, 9 and 12 bits, so their largest values are 2047, 511 and 4095, and
    // together they fill all 32. Mixing largest and smallest values shows a field that spills into
    // its neighbour: 2047, 1, 1 must give exactly 0xFFE01001.
    const Case cases[] = {
        {1, 1, 1, (1u << 21) | (1u << 12) | 1u},
        {2047, 511, 4095, 0xFFFFFFFFu},
        {2047, 1, 1, 0xFFE01001u},
        {1, 511, 4095, 0x003FFFFFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeLineID(c.project, c.database, c.line), c.id);
        const LineIDFields fields = SplitLineID(c.id);
        EXPECT_EQ(fields.mProject, c.project);
        EXPECT_EQ(fields.mDatabase, c.database);
        EXPECT_EQ(fields.mLine, c.line);
    }
    LanguageRes line;
    EXPECT_EQ(line.GetResourceName(), "0.lang");
    line.mID = 0xFFFFFFFFu;
    // The id is printed as unsigned; a signed conversion would give "-1.lang".
    EXPECT_EQ(line.GetResourceName(), "4294967295.lang");
}

TEST_F(LanguageLinesTest, TheVariantChoice)
{
    LanguageRes line;
    // A line without variants gives a null variant but an empty text, so callers of GetText need
    // no check of their own.
    EXPECT_EQ(line.FindLocalData(LocalizeInfo(1)), nullptr);
    EXPECT_EQ(line.GetText(LocalizeInfo(1)), "");
    auto add = [&](uint32_t tag, const char* text) {
        LanguageResLocal* local = line.mLocalData.AddDefault(4);
        local->mLocalInfo = tag;
        local->mText = text;
    };
    add(2, "german");
    add(3, "french");
    // Nothing fits english: the first is taken.
    EXPECT_EQ(line.GetText(LocalizeInfo(1)), "german");
    add(1, "english");
    add(1, "english again");
    add(1 | 0x100, "english, first localization");
    add(1 | 0x300, "english, both localizations");
    // Equal scores: the earlier variant.
    EXPECT_EQ(line.GetText(LocalizeInfo(1)), "english");
    EXPECT_EQ(line.GetText(LocalizeInfo(1 | 0x100)), "english, first localization");
    EXPECT_EQ(line.GetText(LocalizeInfo(1 | 0x300)), "english, both localizations");
    // No variant carries 1 | 0x200 exactly. The plain english one is taken, and not the one tagged
    // 0x300, although that shares the 0x200 bit.
    EXPECT_EQ(line.GetText(LocalizeInfo(1 | 0x200)), "english");
    // The pre-resolved variant stands for every tag while the bit is set.
    line.mResolvedLocalData.mText = "resolved";
    line.mResolvedLocalData.mPrefix = "Keeper";
    line.mFlags.Set(LanguageRes::eResolved);
    EXPECT_EQ(line.GetText(LocalizeInfo(1 | 0x300)), "resolved");
    EXPECT_EQ(line.GetPrefix(LocalizeInfo(2)), "Keeper");
}

TEST_F(LanguageLinesTest, AMissingTextIsReportedOnEveryCall)
{
    // The variant exists but its text is empty. The report is not remembered, so two calls give
    // two lines.
    LanguageRes& line = AddLine(mDB, 77, "");
    mCapture.Clear();
    EXPECT_EQ(line.GetText(LocalizeInfo(1)), "");
    EXPECT_EQ(line.GetText(LocalizeInfo(1)), "");
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Missing text for localization 77", "Missing text for localization 77"}));
}

TEST_F(LanguageLinesTest, SilentLinesTakeTheFirstSilentDirectionsLength)
{
    struct Case {
        const char* text;
        bool silent;
        float length; // with no voice: the override, or the text's length
    };
    const float minimum = GameEngine::GetTimedTextMinSeconds();
    // The first "{s" direction decides, even when it is no use: with a zero or no number the line
    // gets the minimum, and the "{s 4}" behind it is not tried. Other directions such as "{pause
    // 1}" are passed over, and a line not marked silent ignores them all.
    const Case cases[] = {
        {"{pause 1} Hm. {s 2.5} {s 4}", true, 2.5f},
        {"{s 2.5}", false, minimum},
        {"{s 0} {s 4}", true, minimum},
        {"{s} {s 4}", true, minimum},
        {"no direction", true, minimum},
    };
    for (const Case& c : cases) {
        LanguageRes& line = AddLine(mDB, 5, c.text);
        line.mFlags.mFlags = c.silent ? uint32_t(LanguageRes::eIsSilent) : 0u;
        EXPECT_FLOAT_EQ(line.GetLength(LocalizeInfo(1)), c.length) << c.text;
        // The next case uses id 5 again and has to start from a new line, because an override
        // found earlier would stay with the old one.
        mDB.mLanguageResources.clear();
    }
    // Found once, the override stays when the text changes.
    LanguageRes& kept = AddLine(mDB, 6, "{s 2.5}");
    kept.mFlags.mFlags = LanguageRes::eIsSilent;
    EXPECT_FLOAT_EQ(kept.GetLength(LocalizeInfo(1)), 2.5f);
    // The text is changed behind the line's back; the length stays 2.5 because the first call
    // stored it as the override.
    kept.mLocalData[0].mText = "{s 9}";
    EXPECT_FLOAT_EQ(kept.GetLength(LocalizeInfo(1)), 2.5f);
}

TEST_F(LanguageLinesTest, WithoutOverrideTheVoiceElseTheText)
{
    const uint32_t id = MakeLineID(1, 2, 3);
    LanguageRes& line = AddLine(mDB, id, "Twenty letters here.");
    // No sound: the letters at the rate, at least the minimum.
    const float byText =
        std::max(20 * GameEngine::GetTimedTextSecondsPerLetter(), GameEngine::GetTimedTextMinSeconds());
    EXPECT_FLOAT_EQ(line.GetLength(LocalizeInfo(1)), byText);
    // With true, a voice that does not exist gives an empty handle; with false, the derived name
    // comes back whether or not there is a sound.
    EXPECT_TRUE(line.GetVoiceHandle(true).GetObjectName().empty());
    EXPECT_EQ(line.GetVoiceHandle(false).GetObjectName(), String(std::to_string(id) + ".wav"));
    mVoices.mLengths[std::to_string(id) + ".wav"] = 3.25f;
    EXPECT_FLOAT_EQ(line.GetLength(LocalizeInfo(1)), 3.25f);
    EXPECT_FLOAT_EQ(line.GetVoiceLength(), 3.25f);
    // An explicit voice wins; one that cannot be had has length 0.
    line.mhVoiceData.SetObject("other.wav", GetMetaClassDescription<FakeVoiceSound>());
    // The fake has no length for "other.wav". The result is 0 and not 3.25, so an explicit voice
    // is not replaced by the derived one when it is missing.
    EXPECT_FLOAT_EQ(line.GetVoiceLength(), 0.0f);
    // An override wins over both.
    line.mLengthOverride = 7.0f;
    EXPECT_FLOAT_EQ(line.GetLength(LocalizeInfo(1)), 7.0f);
}

TEST_F(LanguageLinesTest, NamesAreDerivedFromTheAlias)
{
    LanguageRes& line = AddLine(mDB, 10);
    EXPECT_EQ(line.GetAnimationHandle().GetObjectName(), "10.anm");
    EXPECT_EQ(line.GetVoiceHandle(false).GetObjectName(), "10.wav");
    line.mIDAlias = 10;
    EXPECT_EQ(line.GetAnimationHandle().GetObjectName(), "10.anm");
    line.mIDAlias = 12;
    EXPECT_EQ(line.GetAnimationHandle().GetObjectName(), "12.anm");
    EXPECT_EQ(line.GetVoiceHandle(false).GetObjectName(), "12.wav");
    line.mhAnimation = Handle<Animation>("wave.anm");
    EXPECT_EQ(line.GetAnimationHandle().GetObjectName(), "wave.anm");
    // This flag comes before everything else; even the explicit "wave.anm" is withheld.
    line.mFlags.Set(LanguageRes::eNoAnim);
    EXPECT_TRUE(line.GetAnimationHandle().GetObjectName().empty());
}

TEST_F(LanguageLinesTest, ClearingALineLetsGoOfItsRecord)
{
    LanguageRes& line = AddLine(mDB, 21);
    Handle<LanguageRes> handle("21.lang");
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    // The link is made from both sides: the record points at the line, and the line knows its
    // record. Clear has to undo both, or the record would go on offering an emptied line.
    record->SetObject(&line);
    line.SetHandleObjectInfo(record);
    EXPECT_TRUE(record->HasFlag(HandleObjectInfo::eNoPurge));
    line.Clear();
    EXPECT_FALSE(record->HasFlag(HandleObjectInfo::eNoPurge));
    EXPECT_EQ(record->mpObject, nullptr);
    EXPECT_EQ(line.mID, 0u);
    EXPECT_TRUE(line.mLocalData.IsEmpty());
    // A copy has no record.
    LanguageRes& other = AddLine(mDB, 22);
    other.SetHandleObjectInfo(record);
    const LanguageRes copy(other);
    EXPECT_EQ(copy.GetHandleObjectInfo(), nullptr);
    // Equality looks at the content and not at the record, since the copy has none and still
    // compares equal.
    EXPECT_TRUE(copy == other);
    // The handle ends with this test body, while the line lives on in the fixture's database, so
    // the line gives up the record first.
    other.SetHandleObjectInfo(nullptr);
}

} // namespace
} // namespace localization_test
