/*
 * Builds Huffman codes for a set of symbols from their counts, decodes symbols bit by bit, and
 * loads or stores the counts. AddCount fills the leaves, Build joins them into a tree and
 * AssignCodes walks it; codes are valid only after Build. Only symbols and counts are stored,
 * never codes, so Read must arrive at the same tree as the writer. That works because leaves keep
 * their order of entry and Build settles ties by it.
 */
#include "filesys/HuffmanTree.h"

#include <map>
#include <utility>

#include "core/ConsoleBase.h"
#include "filesys/BitBuffer.h"
#include "filesys/FileInterface.h"

namespace {
constexpr uint32_t kEntryBytes = 12;
// Tables hold the distinct names of one archive; anything near this is corrupt.
constexpr uint32_t kMaxEntries = 1u << 24;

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

void HuffmanTree::Clear()
{
    mLeaves.clear();
    mLeafOrder.clear();
    mInner.clear();
    mBySymbol.clear();
    mpRoot = nullptr;
}

HuffmanTree::Node* HuffmanTree::NewLeaf(const Symbol& symbol, uint32_t weight)
{
    auto node = std::make_unique<Node>();
    node->mSymbol = symbol;
    node->mWeight = weight;
    // mLeaves owns the node, while mLeafOrder and mBySymbol hold plain pointers to it. They stay
    // valid when the vectors grow, since the node itself does not move.
    Node* raw = node.get();
    if (!mLeafOrder.empty()) {
        raw->mpPrev = mLeafOrder.back();
        mLeafOrder.back()->mpNext = raw;
    }
    mLeaves.push_back(std::move(node));
    mLeafOrder.push_back(raw);
    mBySymbol.emplace(symbol, raw);
    return raw;
}

void HuffmanTree::AddCount(const Symbol& symbol, uint32_t count)
{
    auto it = mBySymbol.find(symbol);
    // A known symbol only gains weight and keeps its place in the leaf order.
    if (it != mBySymbol.end())
        it->second->mWeight += count;
    else
        NewLeaf(symbol, count);
}

const HuffmanTree::Node* HuffmanTree::FindLeaf(const Symbol& symbol) const
{
    auto it = mBySymbol.find(symbol);
    return it == mBySymbol.end() ? nullptr : it->second;
}

void HuffmanTree::Build()
{
    // Starts again from the leaf weights alone, so it can be called after further AddCount calls.
    mInner.clear();
    mpRoot = nullptr;
    for (Node* leaf : mLeafOrder) {
        leaf->mCode = 0;
        leaf->mCodeLength = 0;
    }
    // Ordered by weight; an insert goes after every node of equal weight, so
    // ties go to the node that entered first.
    std::multimap<uint32_t, Node*> queue;
    for (Node* leaf : mLeafOrder)
        queue.emplace(leaf->mWeight, leaf);
    // Joins the two lightest nodes until one is left. For A, B and C with weights 1, 1 and 2, A
    // and B form an inner node of weight 2, which queues behind C; the root then has C on the left
    // and that node on the right.
    while (queue.size() > 1) {
        Node* a = queue.begin()->second;
        queue.erase(queue.begin());
        Node* b = queue.begin()->second;
        queue.erase(queue.begin());
        auto inner = std::make_unique<Node>();
        inner->mWeight = a->mWeight + b->mWeight;
        inner->mpLeft = a;
        inner->mpRight = b;
        if (!mInner.empty()) {
            inner->mpPrev = mInner.back().get();
            mInner.back()->mpNext = inner.get();
        }
        queue.emplace(inner->mWeight, inner.get());
        mInner.push_back(std::move(inner));
    }
    // With a single leaf the root is that leaf: its code has length 0 and decoding it reads no
    // bits.
    if (!queue.empty()) {
        mpRoot = queue.begin()->second;
        AssignCodes();
    }
}

void HuffmanTree::AssignCodes()
{
    // Iterative: a lopsided table can be as deep as it has leaves.
    struct Item {
        Node* node;
        uint32_t code;
        uint32_t depth;
    };
    std::vector<Item> stack{{mpRoot, 0, 0}};
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        Node* n = item.node;
        n->mCode = item.code;
        n->mCodeLength = item.depth;
        if (n->IsLeaf())
            continue;
        // The first step from the root sets the lowest bit of the code. In the example in Build, C
        // gets code 0 with length 1, A gets 1 and B gets 3, both with length 2. A shift by 32 or
        // more is undefined, so deeper levels add no bit.
        const uint32_t bit = item.depth < 32 ? (1u << item.depth) : 0u;
        stack.push_back({n->mpRight, item.code | bit, item.depth + 1});
        stack.push_back({n->mpLeft, item.code, item.depth + 1});
    }
}

Symbol HuffmanTree::DecodeSymbol(BitBuffer& bits) const
{
    const Node* n = mpRoot;
    if (!n)
        return Symbol();
    while (!n->IsLeaf())
        n = bits.ReadBit() ? n->mpRight : n->mpLeft;
    return n->mSymbol;
}

bool HuffmanTree::Read(FileInterface* file)
{
    Clear();
    if (!file)
        return false;
    unsigned char header[4];
    if (file->Read(header, 4) != 4) {
        ConsolePrintf(0, "FileSystem", "Symbol table of \"%s\" is truncated\n", file->GetName().c_str());
        return false;
    }
    const uint32_t count = LoadU32(header);
    const int size = file->GetSize();
    const int position = file->GetPosition();
    // Stays -1 when the file gives no usable size or position; then only kMaxEntries limits the
    // count. With 96 bytes left, 8 entries pass and 9 are refused.
    const int64_t left = (size > 0 && position >= 0 && position <= size) ? int64_t(size) - position : -1;
    if (count > kMaxEntries || (left >= 0 && int64_t(count) * kEntryBytes > left)) {
        ConsolePrintf(0, "FileSystem", "Symbol table of \"%s\" claims %u entries, more than the file holds\n",
                      file->GetName().c_str(), count);
        return false;
    }
    unsigned char entry[kEntryBytes];
    for (uint32_t i = 0; i < count; ++i) {
        if (file->Read(entry, kEntryBytes) != int(kEntryBytes)) {
            // Drops the entries read so far, so a failed read leaves an empty table and not half
            // of one.
            Clear();
            ConsolePrintf(0, "FileSystem", "Symbol table of \"%s\" is truncated\n", file->GetName().c_str());
            return false;
        }
        const uint64_t symbol = uint64_t(LoadU32(entry)) | uint64_t(LoadU32(entry + 4)) << 32;
        AddCount(Symbol(symbol), LoadU32(entry + 8));
    }
    Build();
    return true;
}

bool HuffmanTree::Write(FileInterface* file) const
{
    if (!file)
        return false;
    unsigned char header[4];
    StoreU32(header, uint32_t(mLeafOrder.size()));
    bool ok = file->Write(header, 4) == 4;
    unsigned char entry[kEntryBytes];
    for (const Node* leaf : mLeafOrder) {
        StoreU32(entry, uint32_t(leaf->mSymbol.mCrc64));
        StoreU32(entry + 4, uint32_t(leaf->mSymbol.mCrc64 >> 32));
        StoreU32(entry + 8, leaf->mWeight);
        // The write stands before ok, so the remaining entries are still written after a failure
        // while the result stays false.
        ok = file->Write(entry, kEntryBytes) == int(kEntryBytes) && ok;
    }
    return ok;
}
