#include "TranscriptPrinter.h"

#include <cstdio>
#include <cstring>

#include "core/console/ConsoleBase.h"
#include "core/text/TextBuffer.h"

void TranscriptPrinter::AddTo(ConsoleBase& console)
{
    console.AddListener(new TranscriptPrinter);
}

void TranscriptPrinter::Call(void* value, MetaClassDescription*)
{
    const auto* line = static_cast<const TextBuffer::Line*>(value);
    const char* channel = line->mpChannel ? line->mpChannel : "";
    if (sbScriptChannelsOnly && std::strcmp(channel, "ScriptOutput") != 0 && std::strcmp(channel, "ScriptError") != 0)
        return;
    std::printf("[%s] %s\n", channel, line->mpText ? line->mpText : "");
}

void PrintRunnerLine(const char* text)
{
    std::printf("[scripttest] %s\n", text);
}
