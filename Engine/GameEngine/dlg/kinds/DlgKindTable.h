#pragma once

// Registers every node kind, then every child kind, in their fixed order,
// over whatever was registered before: registering again changes nothing.
// The folder child is not registered (folders hold it, no node kind does).
void RegisterDlgKinds();
