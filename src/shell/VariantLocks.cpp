/*
 * Keeps one lock file per variant file for this process, together with the owners that share it. A
 * request looks in the map first and turns to QLockFile when the path is not there, so owners in
 * this process join a lock instead of refusing one another. An owner is entered under one path at
 * a time, which lets EntryOf find its lock by the pointer alone.
 */
#include "shell/VariantLocks.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct TLockEntry {
    std::unique_ptr<QLockFile> Lock;
    std::vector<const void *> Owners;
};

// The locks this copy holds, by the variant file's absolute path.
std::map<QString, TLockEntry> &HeldLocks()
{
    static std::map<QString, TLockEntry> locks;
    return locks;
}

QString LockKey(const QString &Path)
{
    // The file need not exist. Spellings such as "a/../b/1.var" and "b/1.var" meet in one key;
    // symbolic links are not resolved.
    return QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
}

QString LockFileName(const QString &Key)
{
    return Key + u".lock"_s;
}

// The entry that Owner holds, or the end.
std::map<QString, TLockEntry>::iterator EntryOf(const void *Owner)
{
    auto &locks = HeldLocks();
    return std::find_if(locks.begin(), locks.end(), [Owner](const auto &Entry) {
        const std::vector<const void *> &owners = Entry.second.Owners;
        return std::find(owners.begin(), owners.end(), Owner) != owners.end();
    });
}

} // namespace

TVariantLock LockVariantFile(const void *Owner, const QString &Path)
{
    const QString key = LockKey(Path);
    auto &locks = HeldLocks();
    const auto held = EntryOf(Owner);
    if (held != locks.end() && held->first == key)
        return TVariantLock::Taken;
    // Owner is not among this entry's owners, so giving back its old lock cannot erase the entry
    // found here.
    if (const auto shared = locks.find(key); shared != locks.end()) {
        UnlockVariantFile(Owner);
        locks[key].Owners.push_back(Owner);
        return TVariantLock::Taken;
    }
    auto lock = std::make_unique<QLockFile>(LockFileName(key));
    // The lock of a copy that no longer runs is taken over at once: the
    // operating system's lock of its file went with the process.
    if (!lock->tryLock(0))
        return lock->error() == QLockFile::LockFailedError ? TVariantLock::HeldElsewhere : TVariantLock::NotWritable;
    // Reached once the new lock is held: a refused request has returned above and leaves Owner
    // with the lock it had.
    UnlockVariantFile(Owner);
    locks[key] = TLockEntry{std::move(lock), {Owner}};
    return TVariantLock::Taken;
}

void UnlockVariantFile(const void *Owner)
{
    auto &locks = HeldLocks();
    const auto held = EntryOf(Owner);
    if (held == locks.end())
        return;
    std::erase(held->second.Owners, Owner);
    if (held->second.Owners.empty())
        locks.erase(held); // the lock file is removed with its QLockFile
}

bool HoldsVariantLock(const void *Owner, const QString &Path)
{
    const auto held = EntryOf(Owner);
    return held != HeldLocks().end() && held->first == LockKey(Path);
}

bool VariantFileLockedElsewhere(const QString &Path)
{
    const QString key = LockKey(Path);
    // The probe would also be refused by a lock of this process and take it for another copy's, so
    // the map is asked first.
    if (HeldLocks().count(key))
        return false;
    QLockFile probe(LockFileName(key));
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    // A probe that fails for another reason, such as a folder without write permission, does not
    // count as a holder.
    return probe.error() == QLockFile::LockFailedError;
}

QString ReadOnlyVariantText(TVariantLock Lock, const QString &VariantName, const QString &Path)
{
    const QString file = QDir::toNativeSeparators(Path);
    const QString what = u"Вариант \"%1\" открыт только для чтения: его можно просматривать, печатать и "
                         u"экспортировать, но изменить и сохранить его нельзя."_s.arg(VariantName);
    // Both values go into one arg call, so a "%2" within the file name is not taken for a
    // placeholder.
    if (Lock == TVariantLock::HeldElsewhere)
        return u"Файл варианта \"%1\" открыт в другой копии программы.\n%2\nЧтобы изменить вариант, закройте его в "
               u"другой копии и откройте снова."_s.arg(file, what);
    return u"Папка вариантов \"%1\" доступна только для чтения: файл блокировки варианта не удалось создать.\n%2"_s.arg(
        QDir::toNativeSeparators(QFileInfo(Path).absolutePath()), what);
}
