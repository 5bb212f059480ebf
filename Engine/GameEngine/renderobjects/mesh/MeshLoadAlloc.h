#pragma once

#include <cstddef>

// Scratch memory of mesh loading: the thread's temp heap first, then the
// pages of the mesh-load heap (512 KB, or larger for one large request).
// Valid until the loader frees the pages at the end of every mesh load or
// save; the temp-heap part goes with the loader's mark.
void* MeshLoadAlloc(size_t size);
void MeshLoadFreeAll();
// Pages the mesh-load heap holds now (0 after a load).
int MeshLoadPageCount();
