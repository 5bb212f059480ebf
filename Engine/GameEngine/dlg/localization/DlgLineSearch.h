#pragma once

#include <cstdint>

#include "resource/Handle.h"

class Dlg;
class LanguageDB;
class LanguageRes;

// A node-graph line by id, with the database that holds it: the dialog's own
// database first (the line itself), then the search every dialog's lines go
// through (aliases followed as asked). Null, and a null database, when none
// holds it.
LanguageRes* FindDlgLanguageRes(uint32_t id, const Handle<Dlg>& dlg, LanguageDB*& db, bool followAlias);
