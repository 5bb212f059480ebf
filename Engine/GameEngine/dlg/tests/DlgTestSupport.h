/*
 * Gives the dialog tests a common fixture and byte helpers. The fixture installs the engine's
 * dialog types, captures the console, and passes objects through the serialize operation against a
 * stream in memory. The template forms take the description of the static type and the node forms
 * that of the node's own class; both end in WriteAs or ReadAs. The byte helpers then pick out or
 * compare parts of what was written.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dlg/graph/DlgNode.h"
#include "Install/EngineInstall.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStreamMemory.h"
#include "support/ConsoleCapture.h"

namespace dlg_test {

// The names of a type's members, in stored order.
inline std::vector<std::string> MemberNames(MetaClassDescription* type)
{
    std::vector<std::string> out;
    for (MetaMemberDescription* m = type->mFirstMember; m; m = m->mNext)
        out.push_back(m->mName);
    return out;
}

// The bytes after the first size block's header.
inline std::vector<uint8_t> AfterFirstBlockHeader(const std::vector<uint8_t>& bytes)
{
    // The skip is capped at the vector's size: 3 bytes give an empty result rather than an
    // iterator past the end.
    return std::vector<uint8_t>(bytes.begin() + std::min<size_t>(4, bytes.size()), bytes.end());
}
inline bool StartsWith(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& head)
{
    // The size is tested first because std::equal reads as many bytes as head has, without knowing
    // where bytes ends.
    return bytes.size() >= head.size() && std::equal(head.begin(), head.end(), bytes.begin());
}
inline bool EndsWith(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& tail)
{
    // Compares from the back: for {1,2,3} and {2,3} it matches 3, then 2, and stops at the tail's
    // length.
    return bytes.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), bytes.rbegin());
}

// Deletes a node made through its description or a factory.
struct NodeDeleter {
    // The node's own class description does the deleting, so it must match how the node was made.
    // A unique_ptr does not call this for null.
    void operator()(DlgNode* node) const { node->GetMetaClassDescription()->Delete(node->GetObjectAddress()); }
};
using OwnedNode = std::unique_ptr<DlgNode, NodeDeleter>;

// The dialog library's types and installs, with the console captured.
class DlgTest : public testing::Test {
protected:
    template <class T>
    static std::vector<uint8_t> Write(T& object)
    {
        return WriteAs(&object, GetMetaClassDescription<T>());
    }
    static std::vector<uint8_t> WriteAs(void* object, MetaClassDescription* type)
    {
        MetaStreamMemory writer;
        PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &::MetaOperation_Serialize, &writer);
        return writer.GetBytes();
    }
    // A node of any kind, as its own class.
    static std::vector<uint8_t> WriteNode(DlgNode& node)
    {
        return WriteAs(node.GetObjectAddress(), node.GetMetaClassDescription());
    }
    // The result of the read; the stream's failure shows in failed.
    template <class T>
    static MetaOpResult Read(T& object, const std::vector<uint8_t>& bytes, bool* failed = nullptr)
    {
        return ReadAs(&object, GetMetaClassDescription<T>(), bytes, failed);
    }
    static MetaOpResult ReadAs(void* object, MetaClassDescription* type, const std::vector<uint8_t>& bytes,
                               bool* failed = nullptr)
    {
        MetaStreamMemory reader(bytes.data(), bytes.size());
        MetaOpResult result =
            PerformMetaOperation(object, type, nullptr, eMetaOpSerialize, &::MetaOperation_Serialize, &reader);
        // The flag is read here because the reader goes when this method returns; a caller who
        // passes null learns just the operation's result.
        if (failed)
            *failed = reader.HasFailed();
        return result;
    }
    static MetaOpResult ReadNode(DlgNode& node, const std::vector<uint8_t>& bytes, bool* failed = nullptr)
    {
        return ReadAs(node.GetObjectAddress(), node.GetMetaClassDescription(), bytes, failed);
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            texts.push_back(line.text);
        return texts;
    }

    // Declared before mCapture, so the engine is installed before the capture is made and outlives
    // it.
    EngineInstallWithTypes<EngineLibrary::eDlg> mEngine;
    velmora_test::ConsoleCapture mCapture;
};

} // namespace dlg_test
