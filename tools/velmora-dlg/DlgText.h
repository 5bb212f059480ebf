#pragma once

#include <string>

class Dlg;
class DlgSystemSettings;

// Node-graph dialogs described in a few lines of text. One statement per
// line, '#' starts a comment. Ids and names are words; the file keeps only
// their hashes (ids compare without regard to case, so two ids that differ
// only in case are one id, refused as used twice).
//   name TEXT               the dialog's resource name (default: the file's)
//   id WORD                 the dialog's own id (default: from its name)
//   folder ID NAME          a folder of chains
//   chain ID                an entry of the last folder; the nodes that
//                           follow form its chain
//   choice ID CHOICES_ID    a choice of that choices node (named before); the
//                           nodes that follow form its chain
//   element ID SEQUENCE_ID  an element of that sequence node (named
//                           before), played once; the nodes that follow
//                           form its chain
//   node KIND ID            a node of that kind ("start", "exchange", "text",
//                           "choices", "exit" ... any case) appended to the
//                           chain begun last; its name is its id
//   line N                  the last node speaks the line of text id N: an
//                           exchange gets a line and its entry, a text node
//                           its one line
//   chore NAME              the last node (an exchange or a chore node)
//                           plays the chore NAME (once); an idle node loops
//                           it in its idle slot while the dialog runs
//   once                    the last node plays once: a run that has
//                           passed it leaves it out of later runs (it dies
//                           off) until the dialog state forgets it
//   input                   an input condition: on the choice begun last,
//                           before its chain's nodes (the player picks it),
//                           or on the last node, a wait node (it waits)
//   note NAME               the last node (an exchange) gets a note named
//                           NAME, its entry after the lines so far
//   entry AUTHOR SECONDS CATEGORY TEXT
//                           an entry of the exchange's last note, stamped at
//                           that Unix time (the same bytes every write);
//                           CATEGORY "-" for none
// Every chain holds a node at least. False with `error` naming the line
// otherwise. The node kinds must be registered (RegisterDlgKinds).
bool BuildDlgFromText(const std::string& text, Dlg& dlg, std::string& error);

// The dialog system settings (".dss"): one group a line,
//   user|production CATEGORY PROPS
// where CATEGORY is "all", "nodes", "children", a node kind's keyword or a
// child kind's type id (100 to 107), and PROPS the property set the selected
// objects inherit from. No statement: no group (the file then replaces the
// engine's default group).
bool BuildDlgSettingsFromText(const std::string& text, DlgSystemSettings& settings, std::string& error);
