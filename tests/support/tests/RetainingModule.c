/* A module that keeps a block for as long as it is loaded and frees nothing
   when it goes, as the drivers a test program loads do. The global is
   visible outside the module so that the compiler keeps the store. */
#include <stdlib.h>

void* gRetainedBlock;

void* RetainBlock(size_t size)
{
    gRetainedBlock = malloc(size);
    return gRetainedBlock;
}
