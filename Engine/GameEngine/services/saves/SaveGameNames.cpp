// The names saves are written under: plain file names inside the user-data
// folder, and the numbered names of incremental saves.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "filesys/FileSys_Directory.h"
#include "filesys/FileSysBase.h"
#include "services/saves/SaveGame.h"

namespace {

constexpr const char* kNumberSeparator = " - ";
// Highest number a save name can carry, 2147483647; both parsing and numbering clamp to it.
constexpr long long kLargestNumber = 0x7FFFFFFF;

// The text after the last slash of either kind: nothing a script writes
// leaves the folder.
String LastComponent(const String& name)
{
    const size_t slash = name.find_last_of("\\/");
    return slash == String::npos ? name : String(name.substr(slash + 1));
}

bool StartsWithNoCase(const String& text, const String& prefix)
{
    return text.size() >= prefix.size() && String(text.substr(0, prefix.size())).IsEqualNoCase(prefix);
}

// The number of "<base> - <digits>.save", or -1 for any other name.
long long NumberOf(const String& fileName, const String& base)
{
    // With base "Slot" the head has 7 characters and the tail 5, so a name needs more than 12:
    // "Slot - 07.save" has 14 and gives 7. The length test runs first, keeping the subtraction
    // below from wrapping.
    const String head = base + kNumberSeparator;
    static const String kTail(".save");
    if (!StartsWithNoCase(fileName, head) || fileName.size() <= head.size() + kTail.size() ||
        !String(fileName.substr(fileName.size() - kTail.size())).IsEqualNoCase(kTail))
        return -1;
    long long number = 0;
    for (size_t i = head.size(); i < fileName.size() - kTail.size(); ++i) {
        // isdigit is undefined for negative values, which a plain char outside ASCII can have.
        const unsigned char c = static_cast<unsigned char>(fileName[i]);
        if (!std::isdigit(c))
            return -1;
        // Clamping at every digit keeps the next multiplication by ten far inside long long,
        // however many digits the name has.
        number = std::min(number * 10 + (c - '0'), kLargestNumber);
    }
    return number;
}

} // namespace

String SaveGame::SaveFileName(const String& name)
{
    String fileName = LastComponent(name);
    if (fileName.empty())
        return fileName;
    fileName.SetExtension("save");
    return fileName;
}

String SaveGame::NextIncrementalName(const String& name, const std::set<String>& existing)
{
    String base = LastComponent(name);
    base.RemoveExtension();
    // Cutting at the first separator makes "Slot - 03.save" count on from "Slot" rather than
    // become "Slot - 03 - 01".
    const size_t separator = base.find(kNumberSeparator);
    if (separator != String::npos)
        base = String(base.substr(0, separator));
    if (base.empty())
        return String();
    // Starting at 0 lets the -1 of unrelated names drop out, so the first save of a base gets 01.
    long long highest = 0;
    for (const String& found : existing)
        highest = std::max(highest, NumberOf(LastComponent(found), base));
    char number[24];
    // Two digits are a minimum width: 9 is followed by 10, and 99 by 100.
    std::snprintf(number, sizeof(number), "%02lld", std::min(highest + 1, kLargestNumber));
    return base + kNumberSeparator + number + ".save";
}

String SaveGame::NextIncrementalName(const String& name)
{
    std::set<String> existing;
    // Without a root or user-data folder the set stays empty and the name is numbered 01.
    if (FileSys_Directory* folder =
            FileSysBase::GetRoot() ? FileSysBase::GetRoot()->GetLocation(FileSysBase::eUserLocation) : nullptr)
        folder->GetFiles(existing, String("*.save"));
    return NextIncrementalName(name, existing);
}
