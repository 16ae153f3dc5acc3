// The locks of the variant files: held against another copy of the program
// (a process of its own) until that copy ends, taken over once it was killed,
// shared within one copy and given back with the last owner.
#include "common/LockHolders.h"
#include "common/ReadOnlyFolders.h"

#include "common/ScriptedMessageService.h"
#include "shell/UserDataFolders.h"
#include "shell/VariantLists.h"
#include "shell/VariantLocks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An empty variant file, as a claimed number leaves it.
bool MakeEmptyFile(const QString &Path)
{
    QFile file(Path);
    return file.open(QIODevice::WriteOnly);
}

TEST(VariantLockHolder, HoldsTheLockUntilKilled)
{
    HoldVariantLockIfAsked();
}

TEST(VariantLocks, AnotherCopyHoldsTheLockUntilItIsKilled)
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/000001.var"_s;
    ASSERT_TRUE(MakeEmptyFile(path));
    TLockHolder holder(path);
    ASSERT_TRUE(holder.Held());
    int first = 0;
    int second = 0;
    EXPECT_EQ(LockVariantFile(&first, path), TVariantLock::HeldElsewhere);
    EXPECT_TRUE(VariantFileLockedElsewhere(path));
    EXPECT_FALSE(HoldsVariantLock(&first, path));

    // A copy that was killed leaves its lock file; the next copy takes it over.
    holder.Kill();
    EXPECT_TRUE(QFile::exists(path + u".lock"_s));
    EXPECT_FALSE(VariantFileLockedElsewhere(path));
    EXPECT_EQ(LockVariantFile(&first, path), TVariantLock::Taken);
    EXPECT_TRUE(HoldsVariantLock(&first, path));

    // Owners of one copy share the lock; the file goes with the last of them.
    EXPECT_EQ(LockVariantFile(&second, path), TVariantLock::Taken);
    EXPECT_FALSE(VariantFileLockedElsewhere(path));
    UnlockVariantFile(&first);
    EXPECT_TRUE(QFile::exists(path + u".lock"_s));
    EXPECT_FALSE(HoldsVariantLock(&first, path));
    // Taking another file gives the first one back.
    EXPECT_EQ(LockVariantFile(&second, dir.path() + u"/000002.var"_s), TVariantLock::Taken);
    EXPECT_FALSE(QFile::exists(path + u".lock"_s));
    UnlockVariantFile(&second);
    EXPECT_FALSE(QFile::exists(dir.path() + u"/000002.var.lock"_s));
}

// A second copy started while the first saves a new variant meets the empty
// file of the number the first has claimed: no damaged file for it, until the
// first copy is gone and leaves the file empty.
TEST(VariantLocks, TheNumberAnotherCopyClaimedIsNoDamagedFile)
{
    QTemporaryDir dir;
    ScriptedMessageService messages;
    SetUserDataFolder(dir.path());
    SetMaxVariantNumber(-1);
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"Variants"_s));
    const QString claimed = dir.path() + u"/Variants/000005.var"_s;
    ASSERT_TRUE(MakeEmptyFile(claimed));
    {
        TLockHolder holder(claimed);
        ASSERT_TRUE(holder.Held());
        TVariantList list;
        EXPECT_EQ(LoadVariantList(list), 0);
        EXPECT_TRUE(list.Damaged().empty());
        EXPECT_EQ(messages.Count(), 0);
    }
    TVariantList list;
    LoadVariantList(list);
    EXPECT_EQ(list.Damaged().size(), 1u);
    EXPECT_EQ(messages.Count(), 1);
    SetUserDataFolder(QString());
    SetMaxVariantNumber(-1);
}

TEST(VariantLocks, AFolderThatCannotBeWrittenGivesNoLock)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/Variants"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    TReadOnlyFolder readOnly(folder);
    if (!readOnly.Made())
        GTEST_SKIP() << "neither the permissions nor the immutable attribute keep this user out of a folder here";
    int owner = 0;
    EXPECT_EQ(LockVariantFile(&owner, folder + u"/000003.var"_s), TVariantLock::NotWritable);
    EXPECT_FALSE(VariantFileLockedElsewhere(folder + u"/000003.var"_s));
    const QString text = ReadOnlyVariantText(TVariantLock::NotWritable, u"План"_s, folder + u"/000003.var"_s);
    EXPECT_EQ(text, u"Папка вариантов \"%1\" доступна только для чтения: файл блокировки варианта не удалось "
                    u"создать.\nВариант \"План\" открыт только для чтения: его можно просматривать, печатать и "
                    u"экспортировать, но изменить и сохранить его нельзя."_s.arg(QDir::toNativeSeparators(folder)));
}

} // namespace
