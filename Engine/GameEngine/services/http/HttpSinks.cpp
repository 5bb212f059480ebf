/*
 * Receives a transfer's body chunk by chunk, into a capped string or into a file with a running
 * MD5. The static Write methods get their object through the last argument and, by libcurl's
 * convention, end the transfer by returning less than they were given. For a file, PrimeFromFile
 * or Discard comes before the first Write, and Finish closes the file and yields the hash.
 */
#include "services/http/HttpSinks.h"

#include <algorithm>

#include "filesys/FileInterface.h"
#include "filesys/FileSys_Directory.h"

size_t HttpStringSink::Write(char* data, size_t size, size_t count, void* sink)
{
    auto* self = static_cast<HttpStringSink*>(sink);
    const size_t n = size * count;
    // A chunk is taken whole or not at all: with a cap of 10 and 8 bytes held, 3 more are refused
    // and 8 remain.
    if (self->mBody.size() + n > self->mCap) {
        self->mbOverCap = true;
        return 0;
    }
    self->mBody.append(data, n);
    self->mByteCount += uint32_t(n);
    return n;
}

HttpFileSink::HttpFileSink(Ptr<FileSys_Directory> directory, const String& name) : mpDirectory(directory), mName(name)
{
    MD5Init(&mMD5);
}

HttpFileSink::~HttpFileSink()
{
    if (mpFile)
        mpDirectory->CloseFile(mpFile);
}

uint32_t HttpFileSink::PrimeFromFile()
{
    mpFile = mpDirectory->OpenFile(mName, FileInterface::eModeAppend);
    if (!mpFile)
        return 0;
    // The position right after opening for append serves as the file's size.
    const int size = mpFile->GetPosition();
    mpFile->Seek(0, 0);
    int remaining = size;
    char buffer[512];
    if (size > 0) {
        for (;;) {
            const int got = mpFile->Read(buffer, std::min(int(sizeof buffer), std::max(remaining, 1)));
            if (got <= 0)
                break;
            MD5Update(&mMD5, buffer, size_t(got));
            remaining -= got;
            if (remaining <= 0)
                break;
        }
    }
    // An empty file or a short read counts as nothing to resume; the bytes hashed so far are then
    // dropped by MD5Init.
    if (remaining == 0 && size > 0) {
        mByteCount = uint32_t(size);
        mpFile->Seek(0, 2);
        return uint32_t(size);
    }
    mpDirectory->CloseFile(mpFile);
    mpFile = nullptr;
    MD5Init(&mMD5);
    return 0;
}

void HttpFileSink::Discard()
{
    if (mpFile) {
        mpDirectory->CloseFile(mpFile);
        mpFile = nullptr;
    }
    MD5Init(&mMD5);
    mByteCount = 0;
}

size_t HttpFileSink::Write(char* data, size_t size, size_t count, void* sink)
{
    auto* self = static_cast<HttpFileSink*>(sink);
    const size_t n = size * count;
    // Primed bytes count towards the limit too. The sum is made in 64 bits so it cannot wrap.
    if (self->mLimit != 0 && uint64_t(self->mByteCount) + n > self->mLimit) {
        self->mbOverLimit = true;
        return 0;
    }
    if (!self->mpFile && !self->mbOpenFailed) {
        self->mpFile = self->mpDirectory->OpenFile(self->mName, FileInterface::eModeWrite);
        if (!self->mpFile)
            self->mbOpenFailed = true;
    }
    if (!self->mpFile)
        return 0;
    const int written = self->mpFile->Write(data, int(n));
    if (written <= 0)
        return 0;
    // Count and hash follow what reached the file, even when a short write ends the transfer.
    self->mByteCount += uint32_t(written);
    MD5Update(&self->mMD5, data, size_t(written));
    return size_t(written);
}

void HttpFileSink::Finish()
{
    if (!mpFile)
        return;
    mpDirectory->CloseFile(mpFile);
    mpFile = nullptr;
    unsigned char digest[16];
    MD5Final(&mMD5, digest);
    char text[33];
    MD5ToHex(digest, text, sizeof text);
    mHash = text;
}
