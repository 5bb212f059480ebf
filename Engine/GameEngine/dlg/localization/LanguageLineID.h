#pragma once

#include <cstdint>

// A node-graph line id: project number in bits 21-31, database number in
// bits 12-20, line number in bits 0-11; 0 is no line. Nothing is masked on
// the way in: callers pass fields in range (1..2047, 1..511, 1..4095).
struct LineIDFields {
    uint32_t mProject = 0;
    uint32_t mDatabase = 0;
    uint32_t mLine = 0;
};

constexpr uint32_t MakeLineID(uint32_t project, uint32_t database, uint32_t line)
{
    return (project << 9 | database) << 12 | line;
}

constexpr LineIDFields SplitLineID(uint32_t id)
{
    return {id >> 21, (id >> 12) & 0x1FF, id & 0xFFF};
}
