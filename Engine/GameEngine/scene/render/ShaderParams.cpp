/*
 * Allocates providers from Heap and throws std::bad_alloc on failure, since this operator new must
 * not return null.
 */
#include "scene/render/ShaderParams.h"

#include <new>

#include "core/memory/Heap.h"

void* ShaderParams::operator new(size_t size)
{
    void* block = Heap::Alloc(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void ShaderParams::operator delete(void* block)
{
    Heap::Free(block);
}
