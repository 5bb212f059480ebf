#pragma once

#include <cstddef>
#include <cstdint>

#include "core/checksum/MD5.h"
#include "core/text/String.h"
#include "resource/Ptr.h"

class FileInterface;
class FileSys_Directory;

// The write target of HttpFetch::ToString: the body in one growing text,
// refused past a cap.
class HttpStringSink {
public:
    explicit HttpStringSink(size_t cap) : mCap(cap) {}
    static size_t Write(char* data, size_t size, size_t count, void* sink);

    uint32_t mByteCount = 0;
    String mBody;
    size_t mCap;
    bool mbOverCap = false;
};

// The write target of HttpFetch::ToFile: a file in a directory of the engine's
// file system, hashed as it is written. A partial file can be primed (hashed
// and kept open for appending) so the download resumes after it.
class HttpFileSink {
public:
    HttpFileSink(Ptr<FileSys_Directory> directory, const String& name);
    ~HttpFileSink();
    HttpFileSink(const HttpFileSink&) = delete;
    HttpFileSink& operator=(const HttpFileSink&) = delete;

    // The size of the whole partial file, now hashed and open at its end; 0
    // when it cannot be read whole (then nothing is open and the hash restarts).
    uint32_t PrimeFromFile();
    // Drops a primed file so the download starts again from an emptied file.
    void Discard();
    static size_t Write(char* data, size_t size, size_t count, void* sink);
    // Closes the file and finishes the hash.
    void Finish();

    bool mbOpenFailed = false;
    uint32_t mByteCount = 0;
    Ptr<FileSys_Directory> mpDirectory;
    String mName;
    MD5Context mMD5;
    String mHash;
    FileInterface* mpFile = nullptr;
    // Writes past this many bytes in all abort the transfer (mbOverLimit);
    // 0: no limit.
    uint64_t mLimit = 0;
    bool mbOverLimit = false;
};
