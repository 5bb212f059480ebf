/*
 * Answers lookups of text in dialog resources, turning a named text's language id into its
 * localized words without bracketed parts.
 */
#include "dialog/resource/DialogTextSource.h"

#include "dialog/resource/DialogResource.h"
#include "dlg/text/DlgBracketedText.h"
#include "resource/Handle.h"
#include "shell/seams/LocalizationSeam.h"

bool DialogTextSource::IsDialogResourceLoaded(const String& dialogFile)
{
    return !dialogFile.empty() && Handle<DialogResource>(dialogFile).GetObject() != nullptr;
}

bool DialogTextSource::GetDialogText(const String& dialogFile, const String& textName, String& out)
{
    DialogResource* resource = dialogFile.empty() ? nullptr : Handle<DialogResource>(dialogFile).GetObject();
    const Ptr<DialogText> text = resource ? resource->FindText(textName) : Ptr<DialogText>();
    if (!text)
        return false;
    String prefix, words;
    bool shared = false;
    // A failed lookup still counts as a found text: out becomes empty and the result is true.
    // False means only that the resource or the text is missing, and out is then left untouched.
    if (!LocalizationSeam::Get().GetLanguageResource(text->mLangResProxy.mLangID, prefix, words, shared))
        words = String();
    DlgStripBracketedText(words);
    out = words;
    return true;
}

MetaClassDescription* DialogTextSource::GetDialogHandleDescription()
{
    return GetMetaClassDescription<Handle<DialogResource>>();
}
