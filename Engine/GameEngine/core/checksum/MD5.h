#pragma once

#include <cstddef>
#include <cstdint>

// MD5 (RFC 1321). Input is staged in a 128-byte buffer and processed in
// whole 64-byte blocks.
struct MD5Context {
    uint32_t mState[4]; // A, B, C, D
    uint32_t mCount[2]; // bytes processed, low word first
    uint32_t mStaged;   // bytes waiting in mBuffer
    unsigned char mBuffer[128];
};

void MD5Init(MD5Context* ctx);
void MD5Update(MD5Context* ctx, const void* data, size_t length);
// Pads, finishes and writes the 16-byte digest (A, B, C, D little-endian).
void MD5Final(MD5Context* ctx, unsigned char digest[16]);
// The current state words, without finishing.
void MD5ReadDigest(const MD5Context* ctx, unsigned char digest[16]);
void MD5Digest(const void* data, size_t length, unsigned char digest[16]);

// Two lower-case hex digits per byte, never writing more than `size`
// characters; the terminating zero is written only when room remains.
void MD5ToHex(const unsigned char digest[16], char* text, size_t size);
// Reads 32 hex digits. False (digest untouched) when the text is not 32 hex
// digits in a row.
bool MD5FromHex(unsigned char digest[16], const char* text);
