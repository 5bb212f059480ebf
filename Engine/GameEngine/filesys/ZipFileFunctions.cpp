/*
 * Adapts engine files to the callbacks minizip does its input and output through.
 * FillZipFileFunctions installs the callbacks and passes the holder as opaque; OpenZip gets it
 * back and returns a FileInterface, which minizip then hands to the other callbacks as their
 * stream. Engine files count in int while minizip uses wider unsigned types, so sizes and offsets
 * are limited on the way in and negative results translated on the way out.
 */
#include "filesys/ZipFileFunctions.h"

#include <climits>

#include "core/text/String.h"
#include "filesys/FileInterface.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"

namespace {

voidpf ZCALLBACK OpenZip(voidpf opaque, const void* filename, int mode)
{
    if (!filename)
        return nullptr;
    // The read bit decides alone, so a mode with both the read and the write bit opens for
    // reading.
    const char* modeText = (mode & ZLIB_FILEFUNC_MODE_READ) ? "rb" : "wb";
    String name(static_cast<const char*>(filename));
    if (modeText[0] == 'r')
        name = name.FileName();
    const int engineMode = modeText[0] == 'r' ? FileInterface::eModeRead : FileInterface::eModeWrite;

    if (auto* holder = static_cast<FileSys_Directory*>(opaque)) {
        FileInterface* file = holder->OpenFile(name, engineMode);
        // CloseZip looks this directory up to close the file through the holder that opened it.
        if (file)
            file->SetDirectory(holder);
        return file;
    }
    return FileSysBase::GetRoot() ? FileSysBase::GetRoot()->OpenFile(name, engineMode, 1) : nullptr;
}

uLong ZCALLBACK ReadZip(voidpf, voidpf stream, void* buffer, uLong size)
{
    // A request above INT_MAX is cut to INT_MAX, since the plain cast could turn negative; minizip
    // then sees a short count.
    const int count = static_cast<FileInterface*>(stream)->Read(buffer, size > INT_MAX ? INT_MAX : int(size));
    // A negative count would read as a huge unsigned length.
    return count > 0 ? uLong(count) : 0;
}

uLong ZCALLBACK WriteZip(voidpf, voidpf stream, const void* buffer, uLong size)
{
    const int count = static_cast<FileInterface*>(stream)->Write(buffer, size > INT_MAX ? INT_MAX : int(size));
    return count > 0 ? uLong(count) : 0;
}

ZPOS64_T ZCALLBACK TellZip(voidpf, voidpf stream)
{
    const int position = static_cast<FileInterface*>(stream)->GetPosition();
    // All bits set is how minizip expects a failed tell, so a negative position must not be passed
    // on as some other huge offset.
    return position < 0 ? ZPOS64_T(-1) : ZPOS64_T(position);
}

long ZCALLBACK SeekZip(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* file = static_cast<FileInterface*>(stream);
    // Checked before the casts below: an offset of 3,000,000,000 would not fit in int and would
    // seek somewhere else.
    if (offset > ZPOS64_T(INT_MAX))
        return -1;
    // Already there, so the file's Seek is skipped.
    if (origin == ZLIB_FILEFUNC_SEEK_SET && int(offset) == file->GetPosition())
        return 0;
    const int position = file->Seek(int(offset), origin);
    // A seek that did not land is an error, not a read from the wrong place.
    if (position < 0 || (origin == ZLIB_FILEFUNC_SEEK_SET && position != int(offset)))
        return -1;
    return 0;
}

int ZCALLBACK CloseZip(voidpf, voidpf stream)
{
    // As the root closes files: through the directory that opened it.
    auto* file = static_cast<FileInterface*>(stream);
    bool closed;
    if (FileSys_Directory* owner = file->GetDirectory()) {
        closed = owner->CloseFile(file);
    } else {
        closed = file->Close();
        delete file;
    }
    return closed ? 1 : 0;
}

int ZCALLBACK TestZipError(voidpf, voidpf)
{
    // No error state is kept; failures show in the short counts and the -1 results of the other
    // callbacks.
    return 0;
}

} // namespace

void FillZipFileFunctions(zlib_filefunc64_def* functions, FileSys_Directory* holder)
{
    functions->zopen64_file = &OpenZip;
    functions->zread_file = &ReadZip;
    functions->zwrite_file = &WriteZip;
    functions->ztell64_file = &TellZip;
    functions->zseek64_file = &SeekZip;
    functions->zclose_file = &CloseZip;
    functions->zerror_file = &TestZipError;
    // Stored as a plain pointer and also set on the files OpenZip opens, so a holder must stay
    // alive until those files are closed.
    functions->opaque = holder;
}
