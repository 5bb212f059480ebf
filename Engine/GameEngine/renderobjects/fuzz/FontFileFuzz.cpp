// Reads arbitrary bytes as a font file (meta stream header, members, glyph
// records and texture pages) onto a recording device; a font that reads lays
// out and draws a wrapped text of every byte value, so damaged metrics and
// page numbers meet the layout.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filesys/FileMemory.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "meta/MetaSerialize.h"
#include "meta/MetaStream.h"
#include "renderobjects/font/Font.h"
#include "renderobjects/fuzz/TextFuzzSupport.h"
#include "renderobjects/tests/text/PointCamera.h"
#include "renderobjects/text/RenderObject_Text.h"
#include "resource/ObjCacheMgr.h"

namespace {

String EveryByte()
{
    std::string text;
    for (int i = 1; i < 256; ++i)
        text.push_back(char(i));
    return String((text + text).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ObjCacheMgr* sCache = [] {
        text_fuzz::StartTextFuzzing();
        return new ObjCacheMgr;
    }();
    FileMemory file;
    file.Write(data, int(size));
    file.Seek(0, 0);
    MetaStream stream;
    if (!stream.Open(&file, MetaStream::eMetaStream_Read))
        return 0;
    // Through the description: the cache frees its objects the same way.
    auto* font = static_cast<Font*>(GetMetaClassDescription<Font>()->New());
    const bool read = PerformMetaOperation(font, GetMetaClassDescription<Font>(), nullptr, eMetaOpSerialize,
                                           &MetaOperation_Serialize, &stream) != eMetaOp_Fail &&
                      !stream.HasFailed();
    stream.Close();
    if (!read) {
        GetMetaClassDescription<Font>()->Delete(font);
        return 0;
    }
    HandleObjectInfo* record = sCache->AddObject(String("fuzz.font"), font);
    {
        RenderObject_Text text;
        text.SetFont(Handle<Font>(record));
        text.mFlags.Set(RenderObject_Text::eCentered | RenderObject_Text::eBackground | RenderObject_Text::eShadow);
        text.SetWrapWidth(2.0f);
        text.SetMaxLinesToDisplay(3);
        text.SetText(EveryByte());
        text.Layout();
        text.GetLines(nullptr);
        text_test::PointCamera camera;
        std::vector<TextDrawItem> items;
        text.BuildDrawItems(camera, Rect{0, 0, 64, 48}, items);
    }
    sCache->FlushCachedObject(record);
    return 0;
}
