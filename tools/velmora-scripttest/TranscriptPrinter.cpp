/*
 * Turns console lines into the transcript on stdout, dropping engine channels unless asked for and
 * masking the run's folder. The settings are static, so they can change after the console has
 * taken the listener.
 */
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
    if (!sbEngineChannels && std::strcmp(channel, "ScriptOutput") != 0 && std::strcmp(channel, "ScriptError") != 0)
        return;
    std::string text = line->mpText ? line->mpText : "";
    for (const std::string* folder : {&sRunFolder, &sRunFolderEngineForm}) {
        // An empty string is found at every position, so the loop below would insert without end.
        if (folder->empty())
            continue;
        // Resumes 5 characters on, just past the "<run>" written there.
        for (size_t at = text.find(*folder); at != std::string::npos; at = text.find(*folder, at + 5))
            text.replace(at, folder->size(), "<run>");
    }
    std::printf("[%s] %s\n", channel, text.c_str());
}

void TranscriptPrinter::SetRunFolder(const std::string& folder)
{
    sRunFolder = folder;
    // For "/tmp/a" the second form is "\tmp\a".
    sRunFolderEngineForm = folder;
    for (char& c : sRunFolderEngineForm)
        if (c == '/')
            c = '\\';
}

void PrintRunnerLine(const char* text)
{
    std::printf("[scripttest] %s\n", text);
}
