/*
 * Supplies the defaults a derived container inherits: an iterator that is just a heap-held index,
 * resolved through the virtual GetElement, GetElementName and GetKey, and keyless answers for
 * containers without keys.
 */
#include "containers/ContainerInterface.h"

#include <charconv>
#include <new>

#include "core/memory/Heap.h"

void* ContainerInterface::operator new(size_t size)
{
    void* p = Heap::Alloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void ContainerInterface::operator delete(void* p)
{
    Heap::Free(p);
}

void* ContainerInterface::CreateIterator()
{
    void* cell = Heap::Alloc(sizeof(int));
    // When the heap refuses the cell the caller gets null, which the iterator methods accept as a
    // walk with nothing in it.
    if (cell)
        *CellIndex(cell) = 0;
    return cell;
}

bool ContainerInterface::IteratorNext(void* iterator)
{
    if (!iterator)
        return false;
    int* index = CellIndex(iterator);
    *index += 1;
    // With 3 elements the index runs 0, 1, 2; the third call makes it 3, frees the cell and ends
    // the walk.
    if (*index < GetNumElements())
        return true;
    Heap::Free(iterator);
    return false;
}

String ContainerInterface::GetIteratorElementName(void* iterator)
{
    return iterator ? GetElementName(*CellIndex(iterator)) : String();
}

void* ContainerInterface::GetIteratorElement(void* iterator)
{
    return iterator ? GetElement(*CellIndex(iterator)) : nullptr;
}

const void* ContainerInterface::GetIteratorKey(void* iterator)
{
    return iterator ? GetKey(*CellIndex(iterator)) : nullptr;
}

bool ContainerInterface::IsKeyed() const
{
    return false;
}

const void* ContainerInterface::GetKey(int)
{
    return nullptr;
}

MetaClassDescription* ContainerInterface::GetContainerKeyClassDescription()
{
    return nullptr;
}

void ContainerInterface::AllocateElements(int) {}

void ContainerInterface::ClearElements() {}

String ContainerInterface::IndexName(int index)
{
    // The longest int, -2147483648, takes 11 characters; the last byte is held back for the
    // terminator, which to_chars does not write.
    char text[16];
    *std::to_chars(text, text + sizeof(text) - 1, index).ptr = '\0';
    return String(text);
}
