/*
 * Decodes a written stream again and reports whether it holds what was meant. The first pass
 * compares the version list and the payload bytes. The second runs only if the first passed and a
 * read-back type is set, and loads an object through that type's own serializer. A mismatch in
 * either prints one console line and returns false.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/console/ConsoleBase.h"
#include "filesys/FileInterface.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"

bool MetaStream::ReadsBackAsWritten(FileInterface& written, FileInterface& payload, int payloadSize) const
{
    // The stream as the reader decodes it: the same version list and payload bytes.
    bool same = false;
    {
        MetaStream back;
        // The list sizes must match before std::equal runs, because it takes the length of both
        // ranges from the first one.
        if (back.Open(&written, eMetaStream_Read) && back.GetBytesRemaining() == payloadSize &&
            back.mVersionList.size() == mVersionList.size()) {
            same = std::equal(mVersionList.begin(), mVersionList.end(), back.mVersionList.begin(),
                              [](const MetaVersionEntry& a, const MetaVersionEntry& b) {
                                  return a.mTypeSymbol == b.mTypeSymbol && a.mVersionCrc == b.mVersionCrc;
                              });
            std::vector<unsigned char> meant(64 * 1024), got(meant.size());
            // The payload's cursor may stand anywhere after writing, so the comparison rewinds it
            // first.
            same = same && payload.Seek(0, 0) == 0;
            // Compares in pieces of at most 65536 bytes: a payload of 150000 takes steps of 65536,
            // 65536 and 18928. An empty payload skips the loop and keeps the result of the list
            // comparison.
            for (int left = payloadSize; same && left > 0;) {
                const int step = std::min(left, int(meant.size()));
                same = payload.Read(meant.data(), step) == step && back.ReadData(got.data(), step) == step &&
                       std::memcmp(meant.data(), got.data(), size_t(step)) == 0;
                left -= step;
            }
        }
        back.Close();
    }
    // Then the object as its own type reads it, so that what no reader accepts
    // never takes the place of a file that one did.
    if (same && mpReadBackType) {
        MetaStream typed;
        // The first pass moved the cursor of the same file, so it is rewound before the second
        // stream opens it.
        same = written.Seek(0, 0) == 0 && typed.Open(&written, eMetaStream_Read);
        void* object = same ? mpReadBackType->New() : nullptr;
        if (object) {
            // Both the operation's result and the stream's own failure flag must be good. The
            // object is deleted in either case, as only the verdict is wanted.
            same = PerformMetaOperation(object, mpReadBackType, nullptr, eMetaOpSerialize, &MetaOperation_Serialize,
                                        &typed) == eMetaOp_Succeed &&
                   !typed.HasFailed();
            mpReadBackType->Delete(object);
        } else {
            same = false;
        }
        typed.Close();
    }
    if (!same)
        ConsolePrintf(0, "FileSystem", "%s: \"%s\" did not read back as written; the old file is kept.\n",
                      "MetaStream::Close", mFileName.c_str());
    return same;
}
