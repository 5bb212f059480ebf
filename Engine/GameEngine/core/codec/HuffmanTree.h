#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/text/Symbol.h"

class BitBuffer;

// The Symbol frequency table an archive header may carry, and the code tree
// built from it (filesys/HuffmanTreeFile.h reads and writes its stored form). Codes are read least significant bit
// first: a 0 bit goes to the left child, a 1 bit to the right.
class HuffmanTree {
public:
    struct Node {
        Node* mpPrev = nullptr;
        Node* mpNext = nullptr;
        Symbol mSymbol;
        uint32_t mWeight = 0;
        Node* mpLeft = nullptr;
        Node* mpRight = nullptr;
        uint32_t mCodeLength = 0;
        uint32_t mCode = 0; // first bit in bit 0 (bits past 32 are not kept)
        bool IsLeaf() const { return mpLeft == nullptr; }
    };

    HuffmanTree() = default;
    ~HuffmanTree() = default;
    HuffmanTree(const HuffmanTree&) = delete;
    HuffmanTree& operator=(const HuffmanTree&) = delete;

    void Clear();
    // Adds to the leaf of the Symbol, or appends a new leaf.
    void AddCount(const Symbol& symbol, uint32_t count);
    // Builds the tree and every leaf's code from the leaves' weights.
    void Build();
    // Decodes one Symbol at the buffer's position and advances past its bits.
    // An empty table decodes the empty Symbol and reads nothing.
    Symbol DecodeSymbol(BitBuffer& bits) const;

    // Leaves in the order their Symbols were first added.
    const std::vector<Node*>& GetLeaves() const { return mLeafOrder; }
    const Node* FindLeaf(const Symbol& symbol) const;
    const Node* GetRoot() const { return mpRoot; }
    uint32_t GetInnerCount() const { return uint32_t(mInner.size()); }

private:
    Node* NewLeaf(const Symbol& symbol, uint32_t weight);
    void AssignCodes();

    std::vector<std::unique_ptr<Node>> mLeaves;
    std::vector<Node*> mLeafOrder;
    std::vector<std::unique_ptr<Node>> mInner;
    std::unordered_map<Symbol, Node*> mBySymbol;
    Node* mpRoot = nullptr;
};
