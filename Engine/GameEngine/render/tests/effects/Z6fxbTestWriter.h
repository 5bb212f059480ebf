/*
 * Builds an effect binary in memory from plain structs that a test fills in. Bytes() writes a flat
 * header and then walks variants, passes and locations, appending to one shared output buffer.
 * Nested parts go through Block, which patches the size in once the content is written. Along the
 * way Mark notes where index-like values land, so a test can overwrite them in the returned copy.
 * Counts come from the vectors, while masks and interface bits are written just as the test set
 * them.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/text/Symbol.h"

// Lays out an effect binary's payload byte by byte, as a content tool would,
// without the engine's serializer: the five members, the variant count, then
// each variant in its size block. Read it with a MetaStreamMemory over Bytes().
class Z6fxbTestWriter {
public:
    struct Location {
        int32_t mParameter;
        int32_t mLocation;
    };
    struct Pass {
        std::vector<uint8_t> mVertexProgram;
        std::vector<uint8_t> mFragmentProgram;
        uint32_t mStreamFlags = 0;
        std::vector<Location> mVertexParameters;
        std::vector<Location> mFragmentParameters;
        uint32_t mStateBlock[3] = {0, 0, 0};
        uint32_t mStateMask[3] = {0, 0, 0};
        uint32_t mParameters[8] = {};
        std::vector<uint32_t> mFragmentOffsets;
        uint32_t mNeededInterface = 0;
    };
    struct SamplerState {
        int32_t mParameter;
        uint32_t mStateBlock;
        uint32_t mStateMask;
    };
    struct Variant {
        const char* mClass = "Z6EffectBinaryDataHlsl_D3D";
        int32_t mPlatform = 0;
        uint32_t mVariance = 0;
        std::vector<Pass> mPasses;
        std::vector<SamplerState> mSamplerStates;
        uint32_t mParameters[8] = {};
    };

    uint32_t mStateCrc = 0;
    int32_t mVersion = 1;
    int32_t mEffectType = 0;
    uint32_t mEffectFeatures = 0;
    int32_t mEffectTechnique = 0;
    std::vector<Variant> mVariants;

    // Starts afresh on each call, so repeated calls don't accumulate. With one default variant the
    // result is 112 bytes: 24 of header and an 88-byte variant block.
    std::vector<uint8_t> Bytes()
    {
        mOut.clear();
        mIndexOffsets.clear();
        U32(mStateCrc);
        U32(uint32_t(mVersion));
        U32(uint32_t(mEffectType));
        U32(mEffectFeatures);
        U32(uint32_t(mEffectTechnique));
        U32(uint32_t(mVariants.size()));
        for (const Variant& variant : mVariants)
            Block([&] {
                U64(Symbol(variant.mClass).mCrc64);
                U32(0); // the class text, written empty
                WriteVariant(variant);
            });
        return mOut;
    }

    // The stored indices of the last Bytes(), by kind, for mutations.
    enum IndexKind { eParameterId, eConstantRegister, eSamplerStage, ePlatformKind, eSamplerStateParameter };
    struct IndexField {
        size_t mOffset;
        IndexKind mKind;
    };
    // Byte offsets from the start of the payload, valid until the next Bytes() call. For a first
    // variant of the default class the platform value is at 48: 24 header, 4 variant size, 8 hash,
    // 4 text, then two block sizes.
    std::vector<IndexField> mIndexOffsets;

private:
    void WriteVariant(const Variant& variant)
    {
        // The class name also decides the nesting: Z6EffectBinaryDataCg writes its members
        // directly in the variant's block, any other name wraps the same members in one more
        // block.
        const bool cg = std::strcmp(variant.mClass, "Z6EffectBinaryDataCg") == 0;
        auto cgPart = [&] {
            Block([&] {
                Mark(ePlatformKind);
                U32(uint32_t(variant.mPlatform));
                U32(variant.mVariance);
            });
            Block([&] {
                U32(uint32_t(variant.mPasses.size()));
                for (const Pass& pass : variant.mPasses)
                    WritePass(pass);
            });
            Block([&] {
                U32(uint32_t(variant.mSamplerStates.size()));
                for (const SamplerState& state : variant.mSamplerStates) {
                    Mark(eSamplerStateParameter);
                    U32(uint32_t(state.mParameter));
                    Block([&] { U32(state.mStateBlock); });
                    Block([&] { U32(state.mStateMask); });
                }
            });
            Words(variant.mParameters, 8);
        };
        if (cg)
            cgPart();
        else
            Block(cgPart);
    }

    void WritePass(const Pass& pass)
    {
        Block([&] { Buffer(pass.mVertexProgram); });
        Block([&] { Buffer(pass.mFragmentProgram); });
        Block([&] { U32(pass.mStreamFlags); });
        Locations(pass.mVertexParameters);
        Locations(pass.mFragmentParameters);
        Block([&] { U32(0); }); // no parameter offsets
        Words(pass.mStateBlock, 3);
        Words(pass.mStateMask, 3);
        Words(pass.mParameters, 8);
        Block([&] {
            U32(uint32_t(pass.mFragmentOffsets.size()));
            for (uint32_t word : pass.mFragmentOffsets)
                U32(word);
        });
        // Written bare, unlike the stream flags, which have a block of their own.
        U32(pass.mNeededInterface);
    }

    void Locations(const std::vector<Location>& locations)
    {
        Block([&] {
            U32(uint32_t(locations.size()));
            for (const Location& location : locations) {
                Mark(eParameterId);
                U32(uint32_t(location.mParameter));
                // The range, ends included, only picks the label for the mark; the bytes are the
                // same either way. Parameter 107 gives eSamplerStage, 106 gives eConstantRegister.
                const bool texture = location.mParameter >= 107 && location.mParameter <= 164;
                Mark(texture ? eSamplerStage : eConstantRegister);
                U32(uint32_t(location.mLocation));
            }
        });
    }

    // A class member holding an array of words: two blocks deep.
    void Words(const uint32_t* words, int n)
    {
        // Three words take 20 bytes: outer size 20, inner size 16, then 12 of data.
        Block([&] {
            Block([&] {
                for (int i = 0; i < n; ++i)
                    U32(words[i]);
            });
        });
    }

    void Buffer(const std::vector<uint8_t>& bytes)
    {
        U32(uint32_t(bytes.size()));
        mOut.insert(mOut.end(), bytes.begin(), bytes.end());
    }

    template <class Fn>
    void Block(Fn&& fn)
    {
        // Kept as an index, not a pointer, because fn() grows mOut and may reallocate it.
        const size_t start = mOut.size();
        U32(0);
        fn();
        // The size counts its own four bytes, so a block around one word says 8 and an empty one
        // 4.
        const uint32_t size = uint32_t(mOut.size() - start);
        std::memcpy(&mOut[start], &size, 4);
    }

    // Call it right before the U32 it describes, since it records the current end of the output.
    // Later size patches overwrite in place and leave the offsets valid.
    void Mark(IndexKind kind) { mIndexOffsets.push_back({mOut.size(), kind}); }
    void U32(uint32_t value)
    {
        uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        mOut.insert(mOut.end(), bytes, bytes + 4);
    }
    void U64(uint64_t value)
    {
        // Low word first.
        U32(uint32_t(value));
        U32(uint32_t(value >> 32));
    }

    std::vector<uint8_t> mOut;
};
