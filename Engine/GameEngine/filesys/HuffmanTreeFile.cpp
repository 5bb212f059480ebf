/*
 * Moves a symbol table between a HuffmanTree and a file, storing symbols and counts but not the
 * codes themselves. Reading feeds the entries to AddCount in file order and then calls Build.
 * Writing follows the tree's own leaf order, so a table read back enters its leaves in the same
 * sequence.
 */
#include "filesys/HuffmanTreeFile.h"

#include <cstdint>

#include "core/codec/HuffmanTree.h"
#include "core/console/ConsoleBase.h"
#include "filesys/FileInterface.h"
#include "filesys/SystemPath.h"

namespace {
constexpr uint32_t kEntryBytes = 12;
// Tables hold the distinct names of one archive; anything near this is corrupt.
constexpr uint32_t kMaxEntries = 1u << 24;

// Built byte by byte, so the stored form does not depend on the host's byte order.
uint32_t LoadU32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreU32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
} // namespace

bool ReadHuffmanTree(HuffmanTree& tree, FileInterface* file)
{
    // Cleared before the null check, so every failure path leaves an empty tree.
    tree.Clear();
    if (!file)
        return false;
    unsigned char header[4];
    if (file->Read(header, 4) != 4) {
        ConsolePrintf(0, "FileSystem", "Symbol table of \"%s\" is truncated\n", SystemPath(file->GetName()).c_str());
        return false;
    }
    const uint32_t count = LoadU32(header);
    const int size = file->GetSize();
    const int position = file->GetPosition();
    const int64_t left = (size > 0 && position >= 0 && position <= size) ? int64_t(size) - position : -1;
    // Checked before the loop, so a corrupt count costs no work. 50 bytes left allow 4 entries of
    // 12; a count of 5 needs 60 and is refused.
    if (count > kMaxEntries || (left >= 0 && int64_t(count) * kEntryBytes > left)) {
        ConsolePrintf(0, "FileSystem", "Symbol table of \"%s\" claims %u entries, more than the file holds\n",
                      SystemPath(file->GetName()).c_str(), count);
        return false;
    }
    unsigned char entry[kEntryBytes];
    for (uint32_t i = 0; i < count; ++i) {
        if (file->Read(entry, kEntryBytes) != int(kEntryBytes)) {
            tree.Clear();
            ConsolePrintf(0, "FileSystem", "Symbol table of \"%s\" is truncated\n",
                          SystemPath(file->GetName()).c_str());
            return false;
        }
        const uint64_t symbol = uint64_t(LoadU32(entry)) | uint64_t(LoadU32(entry + 4)) << 32;
        tree.AddCount(Symbol(symbol), LoadU32(entry + 8));
    }
    // Codes exist only from here on, as AddCount just changes the leaves.
    tree.Build();
    return true;
}

bool WriteHuffmanTree(const HuffmanTree& tree, FileInterface* file)
{
    if (!file)
        return false;
    unsigned char header[4];
    StoreU32(header, uint32_t(tree.GetLeaves().size()));
    bool ok = file->Write(header, 4) == 4;
    unsigned char entry[kEntryBytes];
    for (const HuffmanTree::Node* leaf : tree.GetLeaves()) {
        // The 64-bit symbol goes out low half first, matching how ReadHuffmanTree joins the two
        // words.
        StoreU32(entry, uint32_t(leaf->mSymbol.mCrc64));
        StoreU32(entry + 4, uint32_t(leaf->mSymbol.mCrc64 >> 32));
        StoreU32(entry + 8, leaf->mWeight);
        ok = file->Write(entry, kEntryBytes) == int(kEntryBytes) && ok;
    }
    return ok;
}
