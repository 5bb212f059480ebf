#pragma once

// What the fuzzers of files made of property sets share: the types and the
// object cache a read needs, and the bytes opened as a whole file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/thread/Thread.h"
#include "filesys/FileInterface_MemBuffer.h"
#include "Install/EngineInstall.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/MetaStreamMemory.h"
#include "propertyset/PropertySet.h"
#include "resource/ObjCacheMgr.h"

namespace fuzz_support {

// Installs the libraries up to the fuzzer's own (their types with them) and
// makes the cache reads load through; `registerTypes` adds the fuzzer's own
// types. Once per process: the fuzzer keeps the libraries and the cache for
// good.
template <EngineLibrary kTop = EngineLibrary::ePropertySet>
ObjCacheMgr* StartReading(void (*registerTypes)() = nullptr)
{
    Thread::RecordMainThread();
    static EngineInstallWithTypes<kTop> sEngine;
    if (registerTypes)
        registerTypes();
    return new ObjCacheMgr;
}

// Runs `read` on a stream over a copy of the bytes as the file `name`;
// nothing when the stream does not open.
template <class Read>
void ReadAsFile(const uint8_t* data, size_t size, const char* name, Read read)
{
    std::vector<unsigned char> bytes(data, data + size);
    FileInterface_MemBuffer file;
    file.SetBuffer(bytes.data(), int(bytes.size()), 0, false);
    file.SetName(name);
    MetaStream stream;
    if (stream.Open(&file, MetaStream::eMetaStream_Read)) {
        read(stream);
        stream.Close();
    }
}

// Runs `read` on the bytes as a payload alone, then as the whole file `name`.
template <class Read>
void ReadAsPayloadAndAsFile(const uint8_t* data, size_t size, const char* name, Read read)
{
    {
        MetaStreamMemory payload(data, size);
        read(payload);
    }
    ReadAsFile(data, size, name, read);
}

// Reads a T from the stream through its description and, unless the read
// failed outright, writes what it read (partly read objects included).
template <class T>
void ReadAndWriteBack(MetaStream& in)
{
    T object;
    MetaClassDescription* type = GetMetaClassDescription<T>();
    if (PerformMetaOperation(&object, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &in) == eMetaOp_Fail)
        return;
    MetaStreamMemory out;
    PerformMetaOperation(&object, type, nullptr, eMetaOpSerialize, &MetaOperation_Serialize, &out);
}

} // namespace fuzz_support
