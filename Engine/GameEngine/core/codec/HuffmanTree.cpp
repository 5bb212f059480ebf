/*
 * Counts Symbols into leaves, joins them into a Huffman tree and walks it to decode. AddCount only
 * changes leaves and weights, so Build must run afterwards to bring the tree and codes up to date.
 * mLeaves and mInner own the nodes; the other members hold plain pointers into them.
 */
#include "core/codec/HuffmanTree.h"

#include <map>
#include <utility>

#include "core/codec/BitBuffer.h"

void HuffmanTree::Clear()
{
    mLeaves.clear();
    mLeafOrder.clear();
    mInner.clear();
    mBySymbol.clear();
    mpRoot = nullptr;
}

// Nodes are allocated one by one, so their addresses survive growth of the vectors. The order of
// arrival also settles ties in Build.
HuffmanTree::Node* HuffmanTree::NewLeaf(const Symbol& symbol, uint32_t weight)
{
    auto node = std::make_unique<Node>();
    node->mSymbol = symbol;
    node->mWeight = weight;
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
    // Weights A=1, B=1, C=2, added in that order: A and B join into a node of weight 2, which
    // queues behind C. C becomes the root's left child with code 0, length 1; A gets code 1 and B
    // code 3, both length 2.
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
        // A shift of 32 or more is undefined, so deeper bits are dropped while the length keeps
        // counting.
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
    // Ends even on exhausted input, since ReadBit then gives 0 and the walk goes left to a leaf. A
    // tree of one leaf reads no bits.
    while (!n->IsLeaf())
        n = bits.ReadBit() ? n->mpRight : n->mpLeft;
    return n->mSymbol;
}
