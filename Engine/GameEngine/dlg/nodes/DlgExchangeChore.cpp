#include "acting/maps/ActorAgentMapper.h"
#include "dlg/kinds/DlgNodeExchange.h"
#include "dlg/nodes/DlgNodeInstanceExchange.h"
#include "dlg/seams/DlgLocalizationSeam.h"
#include "resource/HandleObjectInfo.h"

namespace {

// The line ids of an exchange, in storage kept from call to call (main
// thread only, like every dialog run): an exchange that starts takes none
// from the heap once warm.
DCArray<int>& ScratchIds(int which)
{
    static DCArray<int> sIds[2];
    sIds[which].Clear();
    return sIds[which];
}

} // namespace

int CollectSpokenLines(DlgNodeExchange& exchange, const Handle<Dlg>& dlg, DCArray<int>& out)
{
    DCArray<int>& ids = ScratchIds(0);
    exchange.GetEntriesOfType(DlgNodeExchange::Entry::eLine, ids);
    int count = 0;
    for (int id : ids) {
        const Ptr<DlgLine> line = exchange.GetLine(id);
        if (!line)
            continue;
        const String speaker = DlgLocalizationSeam::Get().LanguageResProxyGetPrefix(line->mLangResProxy.mID, dlg);
        // An action actor's line is acted, not spoken: it gets no voice.
        if (!speaker.empty() && ActorAgentMapper::IsActionActor(speaker))
            continue;
        out.Add(id);
        ++count;
    }
    return count;
}

Handle<Chore> GenerateExchangeChore(DlgNodeExchange& exchange, const Handle<Dlg>& dlg)
{
    DCArray<int>& lines = ScratchIds(1);
    exchange.GetEntriesOfType(DlgNodeExchange::Entry::eLine, lines);
    if (lines.IsEmpty())
        return Handle<Chore>();
    auto* chore = static_cast<Chore*>(GetMetaClassDescription<Chore>()->New());
    if (!chore)
        return Handle<Chore>();
    chore->SetLength(100.0f);
    // The spoken lines would be placed here, back to back on their speakers'
    // agents; voice and subtitle resources do not exist yet, so the chore
    // stays empty and ends as soon as it plays.
    DCArray<int>& spoken = ScratchIds(1);
    CollectSpokenLines(exchange, dlg, spoken);
    chore->SetLength(-1.0f);
    HandleObjectInfo* record = HandleObjectInfo::Create(String(), GetMetaClassDescription<Chore>(), chore);
    if (!record) {
        GetMetaClassDescription<Chore>()->Delete(chore);
        return Handle<Chore>();
    }
    chore->mpHandleObjectInfo = Ptr<HandleObjectInfo>(record);
    return Handle<Chore>(record);
}
