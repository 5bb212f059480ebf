#pragma once

#include <cstdint>

#include "core/console/ConsoleBase.h"
#include "core/seams/MetaTypeSeam.h"
#include "meta/GetMetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "meta/ToString.h"

// How container operations reach the description of an element, key or value
// type. Counted pointers specialize this to their one shared description.
template <class T>
struct ContainerElementDescription {
    static MetaClassDescription* Get() { return GetMetaClassDescription<T>(); }
};

// The text of a value, by whichever ToString fits its type best (found by
// argument-dependent lookup too).
template <class T>
bool ContainerElementText(const T& value, String& out)
{
    return ToString(out, value);
}

// What reflection tells the libraries below it about T: its description and
// its text. Installed by every container description for its element and key
// types (owners of undescribed containers install it too), and by the
// start-up registration for the lower types it describes.
template <class T>
class MetaTypeOf final : public MetaTypeSeam<T> {
public:
    MetaClassDescription* GetDescription() override { return ContainerElementDescription<T>::Get(); }
    bool ToString(const T& value, String& out) override { return ContainerElementText(value, out); }

    static void Install()
    {
        static MetaTypeOf sInstance;
        MetaTypeSeam<T>::Install(&sInstance);
    }
};

namespace ContainerSerialization {

// Streams never claim more elements than this for types that put no bytes on
// the wire (counted pointers): nothing else bounds such a count.
constexpr int32_t kMaxElementsWithoutBytes = 1 << 20;

// The member-wise Serialize for element types without one of their own.
inline MetaOperation DefaultSerialize()
{
    return ::MetaOperation_Serialize;
}

// Reads or writes one element through its type's Serialize. A type marked not
// serialized moves nothing and answers 2, as the default does.
inline MetaOpResult SerializeElement(void* element, MetaClassDescription* type, MetaStream* stream)
{
    if (MetaOperation op = type->GetOperation(eMetaOpSerialize))
        return op(element, type, nullptr, stream);
    if (type->mFlags & eMetaClass_NotSerialized)
        return eMetaOp_NotImplemented;
    return PerformMetaOperation(element, type, nullptr, eMetaOpSerialize, DefaultSerialize(), stream);
}

// True when elements of the type put no bytes on the wire.
inline bool WritesNoBytes(MetaClassDescription* type)
{
    return (type->mFlags & eMetaClass_NotSerialized) && !type->GetOperation(eMetaOpSerialize);
}

// Writes the count, or reads it; false when the stream could not supply it.
inline bool SerializeCount(MetaStream* stream, int32_t& count, MetaClassDescription* container)
{
    if (stream->IsWriting())
        return stream->WriteData(&count, sizeof(count)) == sizeof(count);
    count = 0;
    if (stream->ReadData(&count, sizeof(count)) == sizeof(count))
        return true;
    stream->SetFailed();
    ConsolePrintf(0, nullptr, "%s: stream ended before the element count\n",
                  container ? container->GetTypeName().c_str() : "");
    return false;
}

// A count read from a stream that no stream of sane size can back. Reading
// stops early anyway when the stream runs dry; this refuses the types whose
// elements take no bytes, which nothing else bounds.
inline bool IsAbsurdCount(MetaClassDescription* container, int32_t count, bool noBytes)
{
    if (!noBytes || count <= kMaxElementsWithoutBytes)
        return false;
    ConsolePrintf(0, nullptr, "%s: element count %d refused\n", container ? container->GetTypeName().c_str() : "",
                  static_cast<int>(count));
    return true;
}

// Called when reading stopped on a failed stream before `count` elements.
inline void ReportShortRead(MetaClassDescription* container, int32_t done, int32_t count)
{
    ConsolePrintf(0, nullptr, "%s: stream ended after %d of %d elements\n",
                  container ? container->GetTypeName().c_str() : "", static_cast<int>(done), static_cast<int>(count));
}

// First reservation of a read: "capacity + count" as the format reads, but never more
// than a modest step ahead of what the stream has actually delivered.
constexpr int32_t kMaxReserveAhead = 1024;

} // namespace ContainerSerialization
