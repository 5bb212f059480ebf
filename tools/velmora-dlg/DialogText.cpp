#include "velmora-dlg/DialogText.h"

#include <cstdint>
#include <sstream>

#include "Authoring/TextNumbers.h"
#include "core/text/TextStatements.h"
#include "dialog/resource/DialogResource.h"

namespace {

// The rest of the line without the spaces around it.
std::string Rest(std::istringstream& in)
{
    std::string rest;
    std::getline(in >> std::ws, rest);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
        rest.pop_back();
    return rest;
}

// A language-resource id and nothing after it.
bool LanguageId(std::istringstream& in, int& id)
{
    std::string word, extra;
    return (in >> word) && !(in >> extra) && text_numbers::ParseInteger(word, id) && id >= 0;
}

class DialogDescription {
public:
    explicit DialogDescription(DialogResource& resource) : mResource(resource) {}

    bool Statement(const std::string& verb, std::istringstream& in)
    {
        if (verb == "exchange")
            return Rest(in).empty() && AddExchange();
        if (verb == "line")
            return AddLine(in);
        if (verb == "entry")
            return AddEntry(in);
        if (verb == "text")
            return AddText(in);
        const std::string name = Rest(in);
        if (name.empty())
            return false;
        if (verb == "dialog")
            return AddDialog(name);
        if (verb == "branch")
            return AddBranch(name);
        if (verb == "item" && mpBranch)
            return AddItem(name, mpBranch->mItems);
        if (verb == "enter" && mpBranch)
            return AddItem(name, mpBranch->mEnterItems);
        if (verb == "exit" && mpBranch)
            return AddItem(name, mpBranch->mExitItems);
        if (verb == "solo")
            return AddSolo(name);
        if (verb == "note")
            return AddNote(name);
        return false;
    }

private:
    template <class T>
    void Identify(T& element)
    {
        element.mUID = ++mLastUID;
    }

    bool AddDialog(const std::string& name)
    {
        Ptr<DialogDialog> dialog;
        mResource.mDialogs.Add(mResource.NewDialog(&dialog));
        dialog->mName = name.c_str();
        Identify(*dialog);
        mpDialog = dialog.get();
        mpBranch = nullptr;
        mpItem = nullptr;
        mpExchange = nullptr;
        return true;
    }

    bool AddBranch(const std::string& name)
    {
        if (!mpDialog)
            return false;
        Ptr<DialogBranch> branch;
        mpDialog->mBranches.Add(mResource.NewBranch(Ptr<DialogBranch>(), &branch));
        branch->mName = name.c_str();
        Identify(*branch);
        branch->mParentUID = mpDialog->mUID;
        mpBranch = branch.get();
        mpItem = nullptr;
        mpExchange = nullptr;
        return true;
    }

    bool AddItem(const std::string& name, DArray<int>& list)
    {
        Ptr<DialogItem> item;
        list.Add(mResource.NewItem(Ptr<DialogItem>(), &item));
        item->mName = name.c_str();
        Identify(*item);
        item->mParentUID = mpBranch->mUID;
        mpItem = item.get();
        mpExchange = nullptr;
        return true;
    }

    bool AddSolo(const std::string& name)
    {
        Ptr<DialogItem> item;
        mResource.mSoloItems.Add(mResource.NewSoloItem(&item, String(name.c_str())));
        Identify(*item);
        mpItem = item.get();
        mpBranch = nullptr;
        mpExchange = nullptr;
        return true;
    }

    bool AddExchange()
    {
        if (!mpItem)
            return false;
        Ptr<DialogExchange> exchange;
        mpItem->mExchanges.Add(mResource.NewExchange(Ptr<DialogExchange>(), &exchange));
        Identify(*exchange);
        exchange->mParentUID = mpItem->mUID;
        mpExchange = exchange.get();
        mpNote = nullptr;
        return true;
    }

    bool AddLine(std::istringstream& in)
    {
        int languageId = 0;
        if (!mpExchange || !LanguageId(in, languageId))
            return false;
        Ptr<DialogLine> line;
        const int id = mResource.NewLine(&line);
        line->mLangResProxy.mLangID = languageId;
        Identify(*line);
        line->mParentUID = mpExchange->mUID;
        mpExchange->mElems.Add(DialogExchange::ExchangeElem{id, DialogExchange::ExchangeElem::eLine});
        return true;
    }

    bool AddNote(const std::string& name)
    {
        if (!mpExchange)
            return false;
        Ptr<Note> note;
        const int id = mpExchange->mNotes.AddNote(&note);
        note->mName = name.c_str();
        mpExchange->mElems.Add(DialogExchange::ExchangeElem{id, DialogExchange::ExchangeElem::eNote});
        mpNote = note.get();
        return true;
    }

    // AUTHOR SECONDS CATEGORY TEXT, stamped at that time so that a
    // description always writes the same bytes.
    bool AddEntry(std::istringstream& in)
    {
        std::string author, seconds, category;
        if (!mpNote || !(in >> author >> seconds >> category))
            return false;
        const std::string text = Rest(in);
        int64_t time = 0;
        if (text.empty() || !text_numbers::ParseInteger(seconds, time) || time < 0)
            return false;
        Note::Entry entry;
        entry.miUniqueID = mpNote->NextUniqueID(true);
        entry.mAuthor = author.c_str();
        entry.mStamp.SetFromTime(time);
        entry.mCategory = category == "-" ? String() : String(category.c_str());
        entry.mText = text.c_str();
        mpNote->AddEntryCopy(entry);
        return true;
    }

    bool AddText(std::istringstream& in)
    {
        std::string name;
        int languageId = 0;
        if (!(in >> name) || !LanguageId(in, languageId))
            return false;
        Ptr<DialogText> text;
        mResource.mTexts.Add(mResource.NewText(&text, String(name.c_str())));
        text->mLangResProxy.mLangID = languageId;
        Identify(*text);
        return true;
    }

    DialogResource& mResource;
    uint32_t mLastUID = 0;
    DialogDialog* mpDialog = nullptr;
    DialogBranch* mpBranch = nullptr;
    DialogItem* mpItem = nullptr;
    DialogExchange* mpExchange = nullptr;
    Note* mpNote = nullptr;
};

} // namespace

bool BuildDialogResourceFromText(const std::string& text, DialogResource& resource, std::string& error)
{
    DialogDescription description(resource);
    return ReadTextStatements(
        text, [&](const std::string& verb, std::istringstream& words) { return description.Statement(verb, words); },
        error);
}
