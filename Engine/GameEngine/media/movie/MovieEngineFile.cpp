#include "media/movie/MovieEngineFile.h"

#include <climits>
#include <cstdio>

#include "filesys/FileInterface.h"
#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"

bool MovieEngineFile::Open(const String& path)
{
    Close();
    if (!FileSysBase::GetRoot())
        return false;
    // The completed path names its folder: the file is opened there, not
    // wherever else a file of that name may be found first.
    if (FileSys_Directory* folder = FileSysBase::GetRoot()->FindDirectoryByPath(path.Directory())) {
        mpFile = folder->OpenFile(path.FileName(), FileInterface::eModeRead);
        if (mpFile)
            mpFile->SetDirectory(folder);
    }
    return mpFile != nullptr;
}

void MovieEngineFile::Close()
{
    if (mpFile && FileSysBase::GetRoot())
        FileSysBase::GetRoot()->CloseFile(mpFile);
    mpFile = nullptr;
}

int MovieEngineFile::Read(void* buffer, int size)
{
    return mpFile ? mpFile->Read(buffer, size) : -1;
}

bool MovieEngineFile::Seek(int64_t position)
{
    if (!mpFile || position < 0 || position > INT_MAX)
        return false;
    return mpFile->Seek(int(position), 0) == int(position);
}

int64_t MovieEngineFile::GetSize()
{
    return mpFile ? mpFile->GetSize() : 0;
}
