// Runs the line-text helpers on arbitrary bytes: sections under several
// delimiters (the first byte picks a pair), stripping, the colon split and
// hidden ids.
#include <cstddef>
#include <cstdint>

#include "core/text/String.h"
#include "dlg/text/LineText.h"
#include "propertyset/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* cache = fuzz_support::StartReading<EngineLibrary::eDialog>();
    (void)cache;
    static const char* const kPairs[][2] = {{"{", "}"}, {"[", "]"}, {"<<", ">>"}, {"ab", "AB"}, {"{", "{"}};
    // Input starting with byte 7 picks pair 7 % 5 = 2, "<<" and ">>". Empty input takes pair 0
    // without reading data[0].
    const auto& pair = kPairs[size ? data[0] % 5 : 0];
    // The selecting byte stays in the text, and the explicit size keeps zero bytes in the middle
    // of the input.
    const String text(reinterpret_cast<const char*>(data), size);
    DCArray<String> sections;
    DCArray<dialog_text::Range> ranges;
    // The ranges found here feed RemoveRanges, so both calls must get the same text.
    dialog_text::ExtractBracketedText(text, sections, pair[0], pair[1], &ranges);
    (void)dialog_text::RemoveRanges(text, ranges);
    (void)dialog_text::StripBracketedSections(text, pair[0], pair[1]);
    // Each in-place helper gets a fresh copy, so none sees what another has already stripped.
    String stripped = text;
    dialog_text::StripBracketedText(stripped);
    String comments = text;
    dialog_text::StripCommentText(comments);
    String directions = text;
    dialog_text::StripDirectionText(directions);
    String name, value;
    (void)dialog_text::SplitAtColon(text, name, value);
    (void)dialog_text::ExtractLineHiddenID(text, "id", pair[0], pair[1]);
    return 0;
}
