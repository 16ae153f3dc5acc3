#pragma once
// Locks of the variant files: a variant file that one copy of the program has
// open is locked for it, so that a second copy (a second start on the same
// machine, or another user of the same install) opens it read-only instead of
// saving over it. The lock is a file beside the variant ("000012.var.lock")
// held through the operating system's lock of that file (QLockFile): a copy
// that was killed or crashed holds nothing any more, and its lock file is
// taken over by the next copy that asks.
//
//   switch (LockVariantFile(V, path)) { ... }   // when V is read or first stored
//   ...
//   UnlockVariantFile(V);                        // V is freed

#include <QString>

enum class TVariantLock {
    Taken,         // this copy holds the lock (it may already have held it)
    HeldElsewhere, // another copy of the program holds it
    NotWritable,   // the lock file cannot be made: the folder is read-only
};

// Takes the lock of the variant file Path for Owner; a lock Owner held on
// another file is given back first. Owners of this copy share a lock (a
// variant and the copy that takes its place). Owner is only compared.
TVariantLock LockVariantFile(const void *Owner, const QString &Path);
// Gives back the lock Owner holds, if any; the lock file goes with the last owner.
void UnlockVariantFile(const void *Owner);
// Whether Owner holds the lock of Path.
bool HoldsVariantLock(const void *Owner, const QString &Path);
// Whether another copy of the program holds the lock of Path now.
bool VariantFileLockedElsewhere(const QString &Path);

// What the user is told when a variant opens read-only for the reason Lock
// gives (HeldElsewhere or NotWritable): the variant's name and its file.
QString ReadOnlyVariantText(TVariantLock Lock, const QString &VariantName, const QString &Path);
