#pragma once

class FileInterface;
class HuffmanTree;

// The stored form of a symbol table: u32 n, then n times u64 Symbol and u32
// count, little-endian.

// Replaces the table with the stored counts and builds it. A count larger than
// the bytes left is refused with a console line; the table is then empty.
bool ReadHuffmanTree(HuffmanTree& tree, FileInterface* file);
// Writes the leaves in list order; false when the file takes fewer bytes.
bool WriteHuffmanTree(const HuffmanTree& tree, FileInterface* file);
