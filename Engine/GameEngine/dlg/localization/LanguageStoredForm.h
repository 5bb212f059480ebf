#pragma once

#include <cstdint>

class LanguageDB;
class LanguageRes;
class LanguageResLocal;
class MetaStream;

// The stored forms of language databases and their lines, member by member
// as the meta stream frames them (a size block around each member whose
// type is not stored bare). A read checks each count and word against the
// bytes left, stops at the first fault and fails the stream; it prints one
// line naming the file unless the stream already printed its own.
namespace language_stored_form {

bool SerializeLocal(MetaStream& stream, LanguageResLocal& local);
bool SerializeLine(MetaStream& stream, LanguageRes& line);
bool SerializeDatabase(MetaStream& stream, LanguageDB& db);

} // namespace language_stored_form
