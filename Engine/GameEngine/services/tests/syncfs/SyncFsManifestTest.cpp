/*
 * Checks how manifest texts become entries, which entries are refused and with what message, how
 * manifests are copied and compared, and how files are hashed. No server is involved: Parse writes
 * the text into the Meta folder and loads it from there, and the tests then look at mManifest and
 * at the captured console lines. Each Parse replaces mManifest, so a test that needs an earlier
 * result copies it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/syncfs/SyncFsFileMd5.h"
#include "services/syncfs/SyncFsManifest.h"
#include "services/tests/syncfs/SyncFsTestSupport.h"

namespace syncfs_manifest_test {

using syncfs_test::Md5Of;

// Computed before main runs, so Md5Of must not depend on objects that another source file
// initialises later.
const std::string kMd5A = Md5Of("alpha");
const std::string kMd5B = Md5Of("beta");

// The length is text placed without quotes, so a test can pass a negative number or one too large
// for any integer type. Names go in raw as well, which means that JSON escapes are up to the
// caller.
std::string EntryJson(const std::string& name, const std::string& md5, const std::string& url = "https://h/c",
                      const std::string& length = "5")
{
    return "{\"name\": \"" + name + "\", \"md5\": \"" + md5 + "\", \"url\": \"" + url +
           "\", \"content-length\": " + length + "}";
}

class SyncFsManifestTest : public syncfs_test::SyncFsTest {
protected:
    // Parses the text as a manifest through the "Meta" folder.
    bool Parse(const std::string& text)
    {
        WriteMeta("m.json", text);
        // A fresh manifest keeps entries of the previous text out of the result. Entry pointers
        // taken before this call must not be used after it.
        mManifest = SyncFs::Manifest();
        return mManifest.Load(Manager().GetMetaFolder(), "m.json");
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        // Keeps the order of the entry list, so the comparisons also check that entries stay in
        // document order.
        for (const SyncFs::FileInfo* entry : mManifest.GetEntries())
            names.push_back(entry->mName.c_str());
        return names;
    }

    SyncFs::Manifest mManifest;
};

TEST_F(SyncFsManifestTest, DocumentsParseAsTheFormatSays)
{
    // mbValid is the expected result of both Load and IsValid. The names are checked for invalid
    // documents too, because entries read before the error are kept.
    struct Case {
        const char* mWhat;
        std::string mText;
        bool mbValid;
        std::vector<std::string> mNames;
        std::string mFsk;
    };
    // The unterminated object is invalid yet still lists "a", since that entry was complete when
    // the text ended. A root array is valid but empty, because its entry doesn't stand under an
    // "objects" key. Values of the wrong type, such as the number for "fsk", are passed over
    // without making the document invalid.
    const Case cases[] = {
        {"no objects key: valid and empty", "{\"fsk\": \"k\"}", true, {}, "k"},
        {"comments",
         "/* manifest */ {\"objects\": [ // two\n" + EntryJson("a", kMd5A) + "," + EntryJson("b", kMd5B) + "]}",
         true,
         {"a", "b"},
         ""},
        {"unknown keys and values of other types are ignored",
         "{\"x\": {\"objects\": []}, \"objects\": [{\"name\": \"a\", \"md5\": \"" + kMd5A +
             "\", \"url\": \"https://h/c\", \"content-length\": \"5\", \"name2\": 3, \"nested\": {\"name\": \"z\"},"
             " \"list\": [\"name\"]}], \"fsk\": 4}",
         true,
         {"a"},
         ""},
        {"fsk inside an entry does not set the manifest's",
         "{\"objects\": [{\"fsk\": \"inner\", \"name\": \"a\", \"md5\": \"" + kMd5A + "\", \"url\": \"https://h/c\"}]}",
         true,
         {"a"},
         ""},
        {"an unterminated object", "{\"objects\": [" + EntryJson("a", kMd5A), false, {"a"}, ""},
        {"an empty file", "", false, {}, ""},
        {"a root that is not an object", "[" + EntryJson("a", kMd5A) + "]", true, {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parse(c.mText), c.mbValid) << c.mWhat;
        EXPECT_EQ(mManifest.IsValid(), c.mbValid) << c.mWhat;
        EXPECT_EQ(Names(), c.mNames) << c.mWhat;
        EXPECT_EQ(mManifest.mFsk, c.mFsk.c_str()) << c.mWhat;
    }
}

TEST_F(SyncFsManifestTest, AParserErrorReachesTheConsoleUnchanged)
{
    // The text stops before the array and the root object are closed.
    EXPECT_FALSE(Parse("{\"objects\": [" + EntryJson("a", kMd5A)));
    EXPECT_NE(mCapture.Text().find("parse error: premature EOF"), std::string::npos) << mCapture.Text();

    // Lines made on the synchronisation worker wait for the main thread.
    SyncFs::DeferredLines deferred;
    mCapture.Clear();
    WriteMeta("bad.json", "{\"objects\": ]");
    SyncFs::Manifest manifest;
    // With a list passed in, the error goes there and the console stays empty; without one, as in
    // the first half, it is printed at once.
    EXPECT_FALSE(manifest.Load(Manager().GetMetaFolder(), "bad.json", &deferred));
    EXPECT_TRUE(mCapture.Lines().empty());
    ASSERT_EQ(deferred.size(), 1u);
    EXPECT_NE(deferred[0].find("parse error"), String::npos) << deferred[0];
}

TEST_F(SyncFsManifestTest, FieldsTotalsAndTheMd5Index)
{
    // The first and third entries share an MD5. The total is 5 + 4 + 5 = 14, so shared content is
    // counted once per entry, not once per download.
    ASSERT_TRUE(Parse("{\"objects\": [" + EntryJson("one", kMd5A, "https://h/1", "5") + "," +
                      EntryJson("two", kMd5B, "https://h/2", "4") + "," +
                      EntryJson("three", kMd5A, "https://h/3", "5") + "]}"));
    ASSERT_EQ(mManifest.GetEntries().size(), 3u);
    EXPECT_EQ(mManifest.GetTotalBytes(), 14u);
    // Lookup gives the latest entry with that MD5, and the chain leads back to older ones:
    // "three", then "one", then null.
    const SyncFs::FileInfo* newest = mManifest.FindByMd5(kMd5A.c_str());
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->mName, "three");
    EXPECT_EQ(newest->mUrl, "https://h/3");
    ASSERT_NE(newest->mpNextSameMd5, nullptr);
    EXPECT_EQ(newest->mpNextSameMd5->mName, "one");
    EXPECT_EQ(newest->mpNextSameMd5->mpNextSameMd5, nullptr);
    EXPECT_TRUE(mManifest.ContainsMd5(kMd5B.c_str()));
    EXPECT_FALSE(mManifest.ContainsMd5(Md5Of("gamma").c_str()));
    // The search covers just the chain it is given, so "two", which has another MD5, is not found
    // there although the manifest contains it.
    EXPECT_EQ(SyncFs::FindEntryNamed("one", mManifest.FindByMd5(kMd5A.c_str())), newest->mpNextSameMd5);
    EXPECT_EQ(SyncFs::FindEntryNamed("two", mManifest.FindByMd5(kMd5A.c_str())), nullptr);

    // A deep copy: chains rebuilt in the copy, the same total.
    SyncFs::Manifest copy;
    copy = mManifest;
    EXPECT_TRUE(copy == mManifest);
    EXPECT_EQ(copy.GetTotalBytes(), 14u);
    // The copy must own its entries and link them to each other. A link still pointing into the
    // original would dangle once that manifest is replaced.
    ASSERT_NE(copy.FindByMd5(kMd5A.c_str()), newest);
    EXPECT_EQ(copy.FindByMd5(kMd5A.c_str())->mpNextSameMd5, copy.GetEntries()[0]);
    // Self-assignment must not drop the entries before they have been copied.
    copy = copy;
    EXPECT_EQ(copy.GetEntries().size(), 3u);
}

// The two manifests differ in "fsk" and in the tag and still have to compare equal; otherwise a
// new tag alone would look like new content.
TEST_F(SyncFsManifestTest, ManifestsCompareByTheirEntriesOnly)
{
    const std::string objects = "\"objects\": [" + EntryJson("a", kMd5A) + "]";
    ASSERT_TRUE(Parse("{\"fsk\": \"one\", " + objects + "}"));
    SyncFs::Manifest first = mManifest;
    first.mETag = "tag-1";
    ASSERT_TRUE(Parse("{\"fsk\": \"two\", " + objects + "}"));
    EXPECT_TRUE(first == mManifest);

    // Each text departs from the first manifest in one respect: the name, the MD5, the URL, the
    // length, and finally an additional entry.
    const std::string others[] = {
        "{\"objects\": [" + EntryJson("b", kMd5A) + "]}",
        "{\"objects\": [" + EntryJson("a", kMd5B) + "]}",
        "{\"objects\": [" + EntryJson("a", kMd5A, "https://h/other") + "]}",
        "{\"objects\": [" + EntryJson("a", kMd5A, "https://h/c", "6") + "]}",
        "{\"objects\": [" + EntryJson("a", kMd5A) + "," + EntryJson("b", kMd5B) + "]}",
    };
    for (const std::string& other : others) {
        ASSERT_TRUE(Parse(other));
        EXPECT_FALSE(first == mManifest) << other;
    }
    // Two manifests that are not valid are equal; one valid one is not.
    SyncFs::Manifest invalid;
    EXPECT_TRUE(invalid == SyncFs::Manifest());
    EXPECT_FALSE(invalid == first);
}

TEST_F(SyncFsManifestTest, EntriesThatCouldWriteElsewhereAreRefused)
{
    const std::string good = EntryJson("ok", kMd5A);
    // In JSON, a\\\\b becomes a name with one backslash and tab\\there a name with a real tab. The
    // MD5 cases are uppercase digits, 31 digits instead of 32, and a path; the last entry has no
    // URL at all.
    const std::string bad[] = {
        EntryJson("../x", kMd5B),
        EntryJson("a/b", kMd5B),
        EntryJson("a\\\\b", kMd5B),
        EntryJson("/etc/passwd", kMd5B),
        EntryJson("..", kMd5B),
        EntryJson("C:x", kMd5B),
        EntryJson("tab\\there", kMd5B),
        EntryJson("", kMd5B),
        EntryJson("x", "D41D8CD98F00B204E9800998ECF8427E"),
        EntryJson("x", "d41d8cd98f00b204e9800998ecf8427"),
        EntryJson("x", "../d41d8cd98f00b204e9800998ecf8427"),
        EntryJson("x", kMd5B, "http://h/c"),
        EntryJson("x", kMd5B, "file:///etc/passwd"),
        EntryJson("x", kMd5B, "https://h/c", "-1"),
        "{\"name\": \"x\", \"md5\": \"" + kMd5B + "\"}",
    };
    for (const std::string& entry : bad) {
        mCapture.Clear();
        EXPECT_FALSE(Parse("{\"objects\": [" + good + "," + entry + "]}")) << entry;
        // The bad entry comes second, and numbering starts at 1, hence "entry 2". The good entry
        // before it stays in the list even though the load as a whole fails.
        EXPECT_EQ(Names(), std::vector<std::string>{"ok"}) << entry;
        const auto refusals = LinesStartingWith("SyncFs: manifest entry 2 refused");
        EXPECT_EQ(refusals.size(), 1u) << mCapture.Text();
    }
}

// Lengths are read whole: each is kept as written, or the entry is refused
// with the real reason (a 32-bit reading took 2^32 for 0, 5 GB for 1 GB and
// called 10 GB negative).
TEST_F(SyncFsManifestTest, ContentLengthsAreReadAsWrittenOrRefusedWithTheirReason)
{
    struct Case {
        const char* length; // nullptr: no "content-length" key
        bool valid;
        uint64_t kept;
        const char* refusal;
    };
    // 2147483647 is 2^31 - 1, the largest length accepted, and the next value up is already
    // refused. A missing key and a written 0 both give 0. The refusal texts are parts of the
    // expected line, so shorter ones match as well.
    const Case cases[] = {
        {"0", true, 0, ""},
        {nullptr, true, 0, ""},
        {"1", true, 1, ""},
        {"2147483647", true, 2147483647u, ""},
        {"2147483648", false, 0,
         "\"content-length\" 2147483648 may not be used: it is more than a content file can "
         "hold (2147483647 bytes)"},
        {"4294967296", false, 0, "\"content-length\" 4294967296 may not be used: it is more than"},
        {"5000000000", false, 0, "\"content-length\" 5000000000 may not be used: it is more than"},
        {"10000000000", false, 0, "\"content-length\" 10000000000 may not be used: it is more than"},
        {"-1", false, 0, "\"content-length\" -1 may not be used: it is negative"},
        {"-10000000000", false, 0, "\"content-length\" -10000000000 may not be used: it is negative"},
    };
    for (const Case& c : cases) {
        const std::string entry = c.length ? EntryJson("a", kMd5A, "https://h/c", c.length)
                                           : "{\"name\": \"a\", \"md5\": \"" + kMd5A + "\", \"url\": \"https://h/c\"}";
        mCapture.Clear();
        EXPECT_EQ(Parse("{\"objects\": [" + entry + "]}"), c.valid) << (c.length ? c.length : "none");
        const auto refusals = LinesStartingWith("SyncFs: manifest entry 1 refused, its ");
        if (c.valid) {
            // The ASSERT stops the test before the index below could read from an empty list.
            ASSERT_EQ(mManifest.GetEntries().size(), 1u);
            EXPECT_EQ(mManifest.GetEntries()[0]->mContentLength, c.kept);
            EXPECT_EQ(mManifest.GetTotalBytes(), c.kept);
            EXPECT_TRUE(refusals.empty()) << mCapture.Text();
        } else {
            EXPECT_TRUE(mManifest.GetEntries().empty());
            ASSERT_EQ(refusals.size(), 1u) << mCapture.Text();
            EXPECT_NE(refusals[0].find(c.refusal), std::string::npos) << refusals[0];
        }
    }
    // Past what any integer holds, the parser itself says so.
    mCapture.Clear();
    // The value is about 10^20, while an unsigned 64-bit integer ends near 1.8 * 10^19, so the
    // message comes from the parser and not from the length check.
    EXPECT_FALSE(Parse("{\"objects\": [" + EntryJson("a", kMd5A, "https://h/c", "99999999999999999999") + "]}"));
    EXPECT_NE(mCapture.Text().find("integer overflow"), std::string::npos) << mCapture.Text();
}

TEST_F(SyncFsManifestTest, NestingPastTheLimitFailsWithoutACrash)
{
    // 100000 open brackets would exhaust the stack of a reader that recursed once per level
    // without a limit. The message must appear once, not once for each level.
    const std::string deep(100000, '[');
    EXPECT_FALSE(Parse("{\"objects\": " + deep));
    EXPECT_EQ(LinesStartingWith("SyncFs: manifest nested too deeply").size(), 1u) << mCapture.Text();
}

TEST_F(SyncFsManifestTest, FileMd5HexHashesTheWholeFile)
{
    // That is 204817 bytes, not a multiple of 1024, so a reader working in blocks would have to
    // include a short last block to get the right hash.
    const std::string big(200 * 1024 + 17, 'x');
    WriteMeta("big.bin", big);
    WriteMeta("abc.bin", "abc");
    WriteMeta("empty.bin", "");
    FileSys_Directory* meta = Manager().GetMetaFolder();
    EXPECT_EQ(SyncFs::FileMd5Hex(meta, "abc.bin"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(SyncFs::FileMd5Hex(meta, "big.bin"), Md5Of(big).c_str());
    EXPECT_EQ(SyncFs::FileMd5Hex(meta, "empty.bin"), "d41d8cd98f00b204e9800998ecf8427e");
    // A missing file gives an empty string, which differs from the hash of an empty file, so
    // callers can tell the two apart.
    EXPECT_EQ(SyncFs::FileMd5Hex(meta, "missing.bin"), "");
}

} // namespace syncfs_manifest_test
