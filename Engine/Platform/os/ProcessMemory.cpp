/*
 * Reads the resident page count from Linux's /proc/self/statm and converts it to bytes.
 */
#include "Platform/os/ProcessMemory.h"

#include <unistd.h>

#include <cstdio>

uint64_t GetResidentBytes()
{
    unsigned long long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    if (std::fscanf(statm, "%llu %llu", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // 2500 pages of 4096 bytes give 10240000.
    return pageSize > 0 ? uint64_t(resident) * uint64_t(pageSize) : 0;
}
