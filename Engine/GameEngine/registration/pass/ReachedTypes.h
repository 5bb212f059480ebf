#pragma once

// Describes every type a registered description reaches and is not yet
// registered: its members' types (base classes included) and a container's
// element and key types, again for each type so found, until none is new. A
// file can then name no type a lookup does not find. Run after the libraries'
// own types; a second run builds nothing.
void RegisterReachedTypes();
