/*
 * Turns the JSON event stream of a manifest into FileInfo entries without building a document
 * tree. mPath holds the open maps, arrays and keys from the root to the current event; OnJsonEvent
 * keeps it up to date and compares its bottom with two fixed patterns to choose a handler. Entries
 * are gathered in mpEntry and checked when their map closes. The first refusal sets mbFailed,
 * after which events are ignored and Parse answers false.
 */
#include "services/syncfs/SyncFsManifestParser.h"

#include <memory>

#include "filesys/FileInterface.h"
#include "services/json/JsonEventParser.h"
#include "services/syncfs/SyncFsManifest.h"
#include "services/syncfs/SyncFsNames.h"

namespace SyncFs {
namespace {

using Pattern = std::vector<JsonEvent>;

JsonEvent Marker(JsonEvent::Type type)
{
    JsonEvent event;
    event.mType = type;
    return event;
}

JsonEvent Key(const char* text)
{
    JsonEvent event;
    event.mType = JsonEvent::eMapKey;
    event.mText = text;
    return event;
}

const Pattern& RootPattern()
{
    static const Pattern pattern{Marker(JsonEvent::eStartMap)};
    return pattern;
}

// Matches the path inside one element of the top-level "objects" array. The pattern's length, 4,
// is the path's size directly inside that element's map.
const Pattern& EntriesPattern()
{
    static const Pattern pattern{Marker(JsonEvent::eStartMap), Key("objects"), Marker(JsonEvent::eStartArray),
                                 Marker(JsonEvent::eStartMap)};
    return pattern;
}

// The bottom of the path equals the pattern, element by element.
bool Matches(const std::vector<JsonEvent>& path, const Pattern& pattern)
{
    if (path.size() < pattern.size())
        return false;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (path[i] != pattern[i])
            return false;
    return true;
}

} // namespace

ManifestParser::ManifestParser(Manifest& manifest, DeferredLines* deferred) : mManifest(manifest), mpDeferred(deferred)
{
}

ManifestParser::~ManifestParser() = default;

// Reads on to the end of the file even after an error, but feeds no more of it to the parser.
// Success needs well-formed JSON, no refused entry and a path that has emptied again.
bool ManifestParser::Parse(FileInterface* file)
{
    JsonEventParser parser(*this);
    const std::unique_ptr<char[]> buffer(new char[kReadBlock]);
    bool parsed = !parser.HasFailed();
    for (;;) {
        const int got = file ? file->Read(buffer.get(), kReadBlock) : 0;
        if (got <= 0) {
            parsed = parsed && parser.Finish();
            break;
        }
        if (parsed)
            parsed = parser.Feed(buffer.get(), size_t(got));
    }
    if (!parsed)
        ReportLine(mpDeferred, parser.GetError());
    return parsed && !mbFailed && mPath.empty();
}

bool ManifestParser::IsOnTopKey(const char* key) const
{
    return !mPath.empty() && mPath.back().mType == JsonEvent::eMapKey && mPath.back().mText == key;
}

void ManifestParser::OnJsonEvent(const JsonEvent& event)
{
    if (mbFailed)
        return;
    const int32_t type = event.mType;
    if (type == JsonEvent::eStartMap || type == JsonEvent::eMapKey || type == JsonEvent::eStartArray) {
        // Checked before the push, so the path never grows beyond kMaxDepth.
        if (mPath.size() >= kMaxDepth) {
            ReportLine(mpDeferred, "SyncFs: manifest nested too deeply\n");
            mbFailed = true;
            return;
        }
        mPath.push_back(event);
    }

    // Handlers run after an opening event is pushed and before a closing one is popped, so a map's
    // start and end are both seen at the same path size.
    if (Matches(mPath, RootPattern()))
        OnRootEvent(event, RootPattern().size());
    if (Matches(mPath, EntriesPattern()))
        OnObjectsEvent(event, EntriesPattern().size());

    if ((type == JsonEvent::eEndMap || type == JsonEvent::eEndArray) && !mPath.empty())
        mPath.pop_back();
    // A finished value also ends its key. In {"objects":[{"name":"a"}]} the path has 5 elements at
    // "a" and 4 after it; the closing brace leaves 3, and the closing bracket removes the array
    // and then "objects", leaving 1. The test counts types up to eString as values, so the order
    // of that enum matters.
    const bool endsValue = type <= JsonEvent::eString || type == JsonEvent::eEndMap || type == JsonEvent::eEndArray;
    if (endsValue && !mPath.empty() && mPath.back().mType == JsonEvent::eMapKey)
        mPath.pop_back();
}

void ManifestParser::OnRootEvent(const JsonEvent& event, size_t)
{
    // Size 2 is the root map and its key, so an "fsk" deeper in the document is ignored.
    if (event.mType == JsonEvent::eString && mPath.size() == 2 && IsOnTopKey("fsk"))
        mManifest.mFsk = event.mText;
}

void ManifestParser::OnObjectsEvent(const JsonEvent& event, size_t matchLength)
{
    if (mPath.size() == matchLength) {
        if (event.mType == JsonEvent::eStartMap) {
            mpEntry = std::make_unique<FileInfo>();
            mLength = 0;
            mLengthProblem.clear();
        } else if (event.mType == JsonEvent::eEndMap && mpEntry) {
            ++mEntryIndex;
            // An accepted entry passes to the manifest through release(); a refused one is freed
            // by the reset below.
            if (AcceptEntry(*mpEntry))
                mManifest.AddFileInfo(mpEntry.release());
            else
                mbFailed = true;
            mpEntry.reset();
        }
        return;
    }
    // Size 5 is a key directly in the entry's map. A "name" in a map nested inside the entry sits
    // at size 7 and is skipped.
    if (mPath.size() != matchLength + 1 || !mpEntry)
        return;
    if (event.mType == JsonEvent::eString) {
        if (IsOnTopKey("name"))
            mpEntry->mName = event.mText;
        else if (IsOnTopKey("md5"))
            mpEntry->mMd5 = event.mText;
        else if (IsOnTopKey("url"))
            mpEntry->mUrl = event.mText;
    } else if (event.mType == JsonEvent::eInteger && IsOnTopKey("content-length")) {
        // Read whole: a 32-bit reading would take 2^32 for 0 and 5 GB for 1 GB.
        mLength = event.mInt64;
        // If the key is repeated, the last integer decides. For example, 3000000000 exceeds
        // 2147483647, so the problem is noted, the stored length stays 0 and AcceptEntry refuses
        // the entry when its map closes.
        mLengthProblem.clear();
        if (mLength < 0)
            mLengthProblem = "it is negative";
        else if (uint64_t(mLength) > kMaxContentLength)
            mLengthProblem = String::Format("it is more than a content file can hold (%llu bytes)",
                                            static_cast<unsigned long long>(kMaxContentLength));
        mpEntry->mContentLength = mLengthProblem.empty() ? uint64_t(mLength) : 0;
    }
}

// Reports the first problem found, in the order name, md5, url, length. The length has its own
// message because it prints a number and a reason.
bool ManifestParser::AcceptEntry(const FileInfo& entry)
{
    const char* problem = nullptr;
    String value;
    if (!IsPlainName(entry.mName)) {
        problem = "name";
        value = entry.mName;
    } else if (!IsMd5Text(entry.mMd5)) {
        problem = "md5";
        value = entry.mMd5;
    } else if (!IsHttpsUrl(entry.mUrl)) {
        problem = "url";
        value = entry.mUrl;
    } else if (!mLengthProblem.empty()) {
        ReportLine(
            mpDeferred,
            String::Format("SyncFs: manifest entry %d refused, its \"content-length\" %lld may not be used: %s\n",
                           mEntryIndex, static_cast<long long>(mLength), mLengthProblem.c_str()));
        return false;
    }
    if (!problem)
        return true;
    ReportLine(mpDeferred, String::Format("SyncFs: manifest entry %d refused, its \"%s\" may not be used: \"%s\"\n",
                                          mEntryIndex, problem, Printable(value).c_str()));
    return false;
}

} // namespace SyncFs
