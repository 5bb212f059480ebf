#pragma once

#include <memory>

// The allocator every wrapped standard container is given.
template <class T>
using ContainerAllocator = std::allocator<T>;
