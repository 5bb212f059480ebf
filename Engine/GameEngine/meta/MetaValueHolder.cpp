/*
 * Holds one value of a type known only at run time, either in the holder's own storage or in a
 * heap block whose address sits in the first bytes of that storage. Values enter through Set,
 * which the copy operations use too, and leave through Clear. Both pick the place by comparing the
 * type's size with kInlineBytes, so that size must not change while a value is held.
 */
#include "meta/MetaValueHolder.h"

#include <cstring>

#include "core/memory/Heap.h"
#include "meta/MetaClassDescription.h"

namespace {

void*& BlockWord(unsigned char* storage)
{
    return *reinterpret_cast<void**>(storage);
}

} // namespace

MetaValueHolder::MetaValueHolder(const MetaValueHolder& other)
{
    Set(other.GetValue(), other.mpType);
}

MetaValueHolder& MetaValueHolder::operator=(const MetaValueHolder& other)
{
    if (this != &other)
        Set(other.GetValue(), other.mpType);
    return *this;
}

MetaValueHolder::~MetaValueHolder()
{
    Clear();
}

bool MetaValueHolder::IsInline() const
{
    // The limit is inclusive: a type of 28 bytes stays inline, one of 29 goes to the heap.
    return mpType && mpType->mSize <= kInlineBytes;
}

void* MetaValueHolder::GetValue()
{
    if (!mpType)
        return nullptr;
    return IsInline() ? static_cast<void*>(mStorage) : BlockWord(mStorage);
}

const void* MetaValueHolder::GetValue() const
{
    return const_cast<MetaValueHolder*>(this)->GetValue();
}

bool MetaValueHolder::Set(const void* value, MetaClassDescription* type)
{
    // Setting the held value onto itself would copy from a destroyed object.
    if (value && value == GetValue() && type == mpType)
        return true;
    // A source inside the held value (a member of it) must be copied out
    // before that value is destroyed.
    if (value && mpType) {
        const char* begin = static_cast<const char*>(GetValue());
        const char* at = static_cast<const char*>(value);
        // A first member shares the address of the held value but not its type, so it passes the
        // check at the top and is caught here.
        if (at >= begin && at < begin + mpType->mSize) {
            MetaValueHolder copy;
            if (!copy.Set(value, type)) {
                Clear();
                return false;
            }
            // The copy lives outside the held value, so this second call does not enter the branch
            // again.
            return Set(copy.GetValue(), type);
        }
    }

    Clear();
    if (!type)
        return true;
    void* target = mStorage;
    if (type->mSize > kInlineBytes) {
        target = Heap::Alloc(type->mSize);
        if (!target)
            return false;
        std::memset(target, 0, type->mSize);
        BlockWord(mStorage) = target;
    }
    // Set only once the storage is ready: a failed allocation returns earlier and leaves the
    // holder empty, with nothing for Clear to destroy.
    mpType = type;
    if (value)
        type->CopyConstruct(target, value);
    else
        type->Construct(target);
    return true;
}

void MetaValueHolder::Clear()
{
    if (!mpType)
        return;
    // The address must be taken while mpType is still set, since GetValue returns null without a
    // type.
    void* value = GetValue();
    mpType->Destroy(value);
    if (mpType->mSize > kInlineBytes)
        Heap::Free(value);
    mpType = nullptr;
    std::memset(mStorage, 0, sizeof(mStorage));
}
