#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

// The dialog library's types and installs, with the console captured.
class DlgTest : public testing::Test {
protected:
    template <class T>
    static std::vector<uint8_t> Write(T& object)
    {
        MetaStreamMemory writer;
        PerformMetaOperation(&object, GetMetaClassDescription<T>(), nullptr, eMetaOpSerialize,
                             &::MetaOperation_Serialize, &writer);
        return writer.GetBytes();
    }
    // The result of the read; the stream's failure shows in failed.
    template <class T>
    static MetaOpResult Read(T& object, const std::vector<uint8_t>& bytes, bool* failed = nullptr)
    {
        MetaStreamMemory reader(bytes.data(), bytes.size());
        MetaOpResult result = PerformMetaOperation(&object, GetMetaClassDescription<T>(), nullptr, eMetaOpSerialize,
                                                   &::MetaOperation_Serialize, &reader);
        if (failed)
            *failed = reader.HasFailed();
        return result;
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const velmora_test::ConsoleLine& line : mCapture.Lines())
            texts.push_back(line.text);
        return texts;
    }

    EngineInstall<EngineLibrary::eDlg> mEngine;
    velmora_test::ConsoleCapture mCapture;
};

} // namespace dlg_test
