/* A module that keeps a block for as long as it is loaded and frees nothing
   when it goes, as the drivers a test program loads do. */
#include <stdlib.h>

static void* sKept;

void* RetainBlock(size_t size)
{
    sKept = malloc(size);
    return sKept;
}
