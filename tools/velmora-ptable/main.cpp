// velmora-ptable: writes ".ptable" phoneme tables from a small text
// description (see PhonemeTableText.h) through the engine's writer, and
// prints them back as the engine's cache loads them: per phoneme its shape
// (an animation or a chore) and its priority. Phoneme tables are never
// committed: tests, fuzz seeds and the sample are made with this tool.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>

#include "animvalues/PhonemeKey.h"
#include "common/DescriptionTool.h"
#include "common/ToolFolderEngine.h"
#include "PhonemeTableText.h"
#include "procedural/lipsync/PhonemeTable.h"
#include "resource/Handle.h"

namespace {

using Engine = tool_support::ToolFolderEngine<EngineLibrary::ePropertySet, EngineLibrary::eProcedural>;

void NameAfterFile(PhonemeTable& table, const std::string& name)
{
    table.mName = String(name.c_str());
}

std::string Write(const std::string& descriptionPath, const std::string& text, const std::string& outPath)
{
    return tool_support::WriteDescribed<Engine, PhonemeTable>(&BuildPhonemeTableFromText, descriptionPath, text,
                                                              outPath, &NameAfterFile);
}

// Symbols keep no text: the phonemes the engine knows by name, others by hash.
std::string PhonemeName(Symbol phoneme)
{
    static const char* const kNames[PhonemeKey::kNumPhonemes] = {"AA", "EE", "I",  "O",  "U",       "MM",     "FV",
                                                                 "TH", "LL", "NN", "SH", "Default", "Neutral"};
    for (int i = 0; i < PhonemeKey::kNumPhonemes; ++i)
        if (PhonemeKey::sPhonemeSymbols[i] == phoneme)
            return kNames[i];
    char hash[24];
    std::snprintf(hash, sizeof(hash), "%016" PRIx64, phoneme.mCrc64);
    return hash;
}

std::string Print(const std::string& path)
{
    const std::string unreadable = "\"" + path + "\" is not a readable phoneme table";
    if (!std::ifstream(path))
        return unreadable;
    Engine engine(path);
    const Handle<PhonemeTable> handle{String(engine.mName.c_str())};
    const PhonemeTable* table = handle.GetObject();
    if (!table)
        return unreadable;
    std::printf("name\t%s\n", table->mName.c_str());
    std::printf("phonemes\t%zu\n", table->mAnimations.size());
    for (const auto& [phoneme, entry] : table->mAnimations) {
        const char* kind = "-";
        if (!entry.mAnimation.mhAnim.GetObjectName().empty())
            kind = "animation";
        else if (!entry.mAnimation.mhChore.GetObjectName().empty())
            kind = "chore";
        std::printf("phoneme\t%s\t%s\t%s\tpriority\t%d\n", PhonemeName(phoneme).c_str(), kind,
                    entry.mAnimation.GetName().c_str(), entry.mRelativePriority);
    }
    return std::string();
}

constexpr tool_support::DescriptionTool kTool{"velmora-ptable", "ptable", &Write, &Print};

} // namespace

int main(int argc, char** argv)
{
    return kTool.Run(argc, argv);
}
