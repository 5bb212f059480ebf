#pragma once

#include <string>

#include "Platform/image/dds/DdsHeader.h"

// The header of a DDS file as lines of text, one field a line ("name\tvalue"),
// flags in hex followed by the names of the bits that are set.
std::string DdsHeaderText(const DdsHeader& header);
