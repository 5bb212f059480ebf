// Reads arbitrary bytes as the stored form of one line, a node-graph line
// (".lang") and a classic one (".langres"), each as a payload alone and as a
// whole file, and writes what was read back; then asks for the "lang" and
// "langres" records the bytes name, which find their lines in the databases
// (none is loaded here, so each must come up empty without a crash).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dlg/localization/LanguageRes.h"
#include "dlg/localization/LanguageResOperations.h"
#include "localization/classic/LanguageResource.h"
#include "propertyset/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading<EngineLibrary::eLocalization>();
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.lang", &fuzz_support::ReadAndWriteBack<LanguageRes>);
    fuzz_support::ReadAsPayloadAndAsFile(data, size, "fuzz.langres", &fuzz_support::ReadAndWriteBack<LanguageResource>);

    // The bytes as a record's name: the id it stands for reads back, and a
    // record of it loads nothing.
    const std::string text(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
    const String name(text.c_str());
    const uint32_t id = language_res_operations::IDOfResourceName(name + ".lang");
    if (id != 0 && language_res_operations::IDOfResourceName(String(std::to_string(id).c_str()) + ".lang") != id)
        std::abort();
    if (Handle<LanguageRes>(name + ".lang").GetObject() || Handle<LanguageResource>(name + ".langres").GetObject())
        std::abort();
    cache->FlushCache();
    return 0;
}
