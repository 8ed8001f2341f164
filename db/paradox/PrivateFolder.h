// The private working folders of runs over Paradox tables, in $TMPDIR: each is locked for as
// long as its run lives, so that the next run can tell the folder of a killed run (nobody holds
// its lock) from one in use, and removes it.
#pragma once

#include <QString>

// The name every such folder starts with.
inline constexpr char kPrivateFolderPrefix[] = "orvek-paradox-";

// Takes the lock of the folder at path for this process; returns the descriptor that holds it
// (close it to release), or -1 when the lock cannot be taken.
int lockPrivateFolder(const QString& path);

// Removes every folder in base named with the prefix, owned by this user, older than a few
// seconds and locked by nobody: what runs killed before they could remove it left behind.
// Returns how many were removed.
int removeLeftoverPrivateFolders(const QString& base);
