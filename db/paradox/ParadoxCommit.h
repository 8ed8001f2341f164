// The commit of new table files: a copy renamed over its table durably, and several renamed
// together through a commit marker, so that a crash leaves all of them old or all new.
#pragma once

#include <QString>
#include <utility>
#include <vector>

// Renames copy over file and flushes their folder, so that the rename itself survives a crash.
// Throws RuntimeError naming the file, removing the copy, when the rename fails.
void replaceTableFile(const QString& copy, const QString& file);

// Flushes the folder's entries (names made, renamed or removed) to disk; quietly nothing when
// the folder cannot be opened.
void syncDirectory(const QString& dir);

// Renames each copy (first) over its table file (second), all in folder, so that a crash
// cannot leave some tables new and others old: for more than one, a commit marker listing the
// renames is written and flushed first, then the renames are made, then the marker removed.
// Whoever finds the marker afterwards completes the renames (completeTableReplacement). Throws
// RuntimeError; a failure before the marker is on disk removes the copies and leaves every
// file as it was.
void replaceTableFiles(const QString& folder,
                       const std::vector<std::pair<QString, QString>>& copies);
// Whether folder holds the marker of a commit whose renames may not all be made.
bool pendingTableReplacement(const QString& folder);
// Makes the renames a marker in folder lists that are not made yet and removes the marker;
// nothing without a marker. Call with the folder locked against other runs, before reading any
// table. Throws RuntimeError naming the marker or the file that cannot be replaced.
void completeTableReplacement(const QString& folder);
