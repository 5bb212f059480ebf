/*
 * Checks how HuffmanTree turns symbol counts into codes and decodes them from a BitBuffer. Counts
 * are added first, Build then joins the lightest nodes into a tree, and DecodeSymbol walks from
 * the root, taking one bit per step: 0 goes left, 1 goes right. The first bit read is the lowest
 * bit of mCode. Ties in weight have a fixed order, and stored data depends on it, because another
 * order gives other codes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/codec/BitBuffer.h"
#include "core/codec/HuffmanTree.h"

namespace {
const Symbol X(uint64_t(0x1111)), Y(uint64_t(0x2222)), Z(uint64_t(0x3333));
}

TEST(HuffmanTreeTest, CodesFollowTheWeightOrderAndTies)
{
    HuffmanTree t;
    t.AddCount(X, 5);
    t.AddCount(Y, 5);
    t.AddCount(Z, 1);
    t.Build();
    // Z and X join first (Z left), then Y with the new node (Y left).
    struct Expect {
        Symbol symbol;
        uint32_t code;
        // Z's code 1 with length 2 reads as right, then left; X's code 3 is right twice.
        uint32_t length;
    } expected[] = {{Y, 0, 1}, {Z, 1, 2}, {X, 3, 2}};
    for (const Expect& e : expected) {
        const HuffmanTree::Node* leaf = t.FindLeaf(e.symbol);
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->mCode, e.code);
        EXPECT_EQ(leaf->mCodeLength, e.length);
    }
    EXPECT_EQ(t.GetRoot()->mWeight, 11u);
    EXPECT_EQ(t.GetRoot()->mpLeft->mSymbol, Y);
    EXPECT_EQ(t.GetInnerCount(), 2u);
}

TEST(HuffmanTreeTest, EqualLeavesPutTheEarlierOneLeft)
{
    HuffmanTree t;
    t.AddCount(Z, 2);
    t.AddCount(X, 2);
    t.Build();
    EXPECT_EQ(t.GetRoot()->mpLeft->mSymbol, Z);
    EXPECT_EQ(t.FindLeaf(Z)->mCode, 0u);
    EXPECT_EQ(t.FindLeaf(X)->mCode, 1u);
}

TEST(HuffmanTreeTest, DecodesWhatTheCodesSay)
{
    HuffmanTree t;
    t.AddCount(X, 5);
    t.AddCount(Y, 5);
    t.AddCount(Z, 1);
    t.Build();
    // Y(0) X(1,1) Z(1,0) Y(0), least significant bit first: 0b0'01'11'0 = 0x0E.
    uint8_t bytes[1] = {0x0E};
    BitBuffer bb;
    bb.SetBuffer(bytes, 1);
    bb.SetPosition(0);
    EXPECT_EQ(t.DecodeSymbol(bb), Y);
    EXPECT_EQ(t.DecodeSymbol(bb), X);
    EXPECT_EQ(t.DecodeSymbol(bb), Z);
    EXPECT_EQ(t.DecodeSymbol(bb), Y);
    EXPECT_EQ(bb.GetPosition(), 6u);
}

TEST(HuffmanTreeTest, SingleEntryDecodesWithoutReadingBits)
{
    HuffmanTree t;
    t.AddCount(X, 9);
    t.Build();
    // The only leaf is also the root, so there is no step to take and no bit to read.
    EXPECT_EQ(t.FindLeaf(X)->mCodeLength, 0u);
    uint8_t bytes[1] = {0xFF};
    BitBuffer bb;
    bb.SetBuffer(bytes, 1);
    bb.SetPosition(0);
    EXPECT_EQ(t.DecodeSymbol(bb), X);
    EXPECT_EQ(t.DecodeSymbol(bb), X);
    EXPECT_EQ(bb.GetPosition(), 0u);
}

TEST(HuffmanTreeTest, RepeatedSymbolsMergeAndEmptyTableHasNoRoot)
{
    HuffmanTree t;
    t.Build();
    EXPECT_EQ(t.GetRoot(), nullptr);
    BitBuffer bb;
    // Without a root the result is a default symbol, and the buffer here has no data.
    EXPECT_EQ(t.DecodeSymbol(bb), Symbol());
    t.AddCount(X, 2);
    t.AddCount(Y, 1);
    // Adds to the first entry, 2 + 3 = 5, and X keeps its place ahead of Y.
    t.AddCount(X, 3);
    ASSERT_EQ(t.GetLeaves().size(), 2u);
    EXPECT_EQ(t.GetLeaves()[0]->mSymbol, X);
    EXPECT_EQ(t.GetLeaves()[0]->mWeight, 5u);
}

TEST(HuffmanTreeTest, DeepLopsidedTableBuildsAndDecodes)
{
    // Doubling weights give a chain as deep as the table; codes past 32 bits
    // are not kept but decoding follows the tree.
    HuffmanTree t;
    // The shift stops at 30 and the last nine symbols share the weight 2^31.
    for (uint32_t i = 0; i < 40; ++i)
        t.AddCount(Symbol(uint64_t(100 + i)), i < 31 ? (1u << i) : 0x80000000u);
    t.Build();
    ASSERT_NE(t.GetRoot(), nullptr);
    // A tree of 40 leaves is at most 39 steps deep, so 64 bits are enough for any path. The range
    // check below accepts any of the added symbols, 100 to 139.
    uint8_t ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    BitBuffer bb;
    bb.SetBuffer(ones, 8);
    bb.SetPosition(0);
    const uint64_t s = t.DecodeSymbol(bb).mCrc64;
    EXPECT_GE(s, 100u);
    EXPECT_LT(s, 140u);
}
