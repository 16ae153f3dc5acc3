// The library loader: where it looks, what it refuses, and that a library
// once loaded stays loaded.
#include "core/LibraryLoaders.h"

#include "stubs/StubLibraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <dlfcn.h>
#include <zlib.h>

namespace {

class LibraryLoaderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SetLibraryFolder(QString());
        QDir::setCurrent(m_savedCurrent);
    }

    static bool IsLoaded(const QString &Path)
    {
        void *handle = dlopen(QFile::encodeName(Path).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (handle)
            dlclose(handle); // drops only the reference taken just now
        return handle != nullptr;
    }

    QString m_savedCurrent = QDir::currentPath();
};

TEST_F(LibraryLoaderTest, LooksInTheProgramsFolderUnlessPointedElsewhereByAnAbsoluteName)
{
    EXPECT_EQ(LibraryFolder(), QCoreApplication::applicationDirPath());

    QTemporaryDir first, second;
    QDir::setCurrent(first.path());
    SetLibraryFolder(QStringLiteral("plugins/../libs"));
    QDir::setCurrent(second.path());
    EXPECT_EQ(LibraryFolder(), QDir(first.path()).canonicalPath() + QStringLiteral("/libs"));

    SetLibraryFolder(QString());
    EXPECT_EQ(LibraryFolder(), QCoreApplication::applicationDirPath());
}

TEST_F(LibraryLoaderTest, ALibraryThatCannotBeLoadedIsReportedWithItsPathAndTheSystemsNumber)
{
    QTemporaryDir dir;
    SetLibraryFolder(dir.path());
    {
        QFile garbage(dir.filePath(QStringLiteral("libNotALibrary.so")));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("this is no shared object");
    }
    const struct {
        const char *File;
        int Code;
    } cases[] = {
        {"libMissing.so", ENOENT},
        {"libNotALibrary.so", 0}, // the loader gives no number for a file it cannot use
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        const QString path = dir.filePath(QString::fromLatin1(c.File));
        try {
            LoadLibraryFile(QString::fromLatin1(c.File));
            ADD_FAILURE() << "loaded";
        } catch (const ELibraryLoadError &error) {
            EXPECT_EQ(error.Message(), QStringLiteral("[Ошибка загрузки библиотеки %1]. Код: %2").arg(path).arg(c.Code));
            EXPECT_EQ(error.FilePath(), path);
            EXPECT_EQ(error.Code(), c.Code);
            EXPECT_TRUE(error.SystemText().contains(path)) << error.SystemText().toStdString();
        }
    }
    EXPECT_THROW(LoadLibraryFile(QStringLiteral("../libOrvalen.so")), EAssertionFailed);
}

TEST_F(LibraryLoaderTest, ASameNamedLibraryInTheCurrentFolderIsNeverLoaded)
{
    QTemporaryDir planted, empty;
    const QString plantedPath = planted.filePath(QStringLiteral("libOrvalen.so"));
    ASSERT_TRUE(QFile::copy(StubLibraryFolder("complete") + QStringLiteral("/libOrvalen.so"), plantedPath));
    QDir::setCurrent(planted.path());

    SetLibraryFolder(empty.path());
    EXPECT_THROW(LoadLibraryFile(QStringLiteral("libOrvalen.so")), ELibraryLoadError);
    EXPECT_FALSE(IsLoaded(plantedPath));
}

TEST_F(LibraryLoaderTest, ALibraryIsLoadedOnceAndStaysLoaded)
{
    SetLibraryFolder(StubLibraryFolder("complete"));
    TLoadedLibrary &first = LoadLibraryFile(QStringLiteral("libOrvalen.so"));
    OrvalenStub().EnterpriseCount = 3;

    SetLibraryFolder(QString());
    SetLibraryFolder(StubLibraryFolder("complete"));
    TLoadedLibrary &again = LoadLibraryFile(QStringLiteral("libOrvalen.so"));
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(first.FilePath(), StubLibraryFolder("complete") + QStringLiteral("/libOrvalen.so"));
    EXPECT_EQ(again.EntryAs<TOrvalenStubProc>("OrvalenStubScript")()->EnterpriseCount, 3);
    EXPECT_TRUE(IsLoaded(first.FilePath()));

    try {
        first.Entry("CreateOrgs");
        ADD_FAILURE() << "resolved";
    } catch (const ELibraryEntryError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("[Ошибка загрузки программы CreateOrgs]. Код: 0"));
        EXPECT_EQ(error.EntryName(), QStringLiteral("CreateOrgs"));
    }
    EXPECT_TRUE(IsLoaded(first.FilePath()));
}

} // namespace

// A library of the system, loaded by its soname when first needed: its calls
// are bound by name, and a library or call that is not there is reported
// by name, as the program's own libraries are.
TEST(SystemLibraryTest, BindsCallsByNameAndReportsAMissingLibraryOrCall)
{
    const TSystemLibrary zlib("libz.so.1");
    const char *(*version)() = nullptr;
    zlib.Bind(version, "zlibVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version()[0], '1');
    try {
        zlib.Entry("noSuchCallOfZlib");
        ADD_FAILURE() << "found";
    } catch (const ELibraryEntryError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("[Ошибка загрузки программы noSuchCallOfZlib]. Код: 0"));
    }
    try {
        const TSystemLibrary missing("libDraventNoSuchLibrary.so.7");
        ADD_FAILURE() << "loaded";
    } catch (const ELibraryLoadError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("[Ошибка загрузки библиотеки libDraventNoSuchLibrary.so.7]. Код: 0"));
        EXPECT_TRUE(error.SystemText().contains(QStringLiteral("libDraventNoSuchLibrary.so.7")));
    }
    // A folder in the name would leave the system's search.
    EXPECT_THROW(TSystemLibrary("./libz.so.1"), EAssertionFailed);
}

// Declared for the table below only: zlib has no such call.
extern "C" int kvorNoSuchCallOfZlib(void);

#define KVOR_TEST_ZLIB_CALLS(X) X(zlibVersion) X(crc32)
#define KVOR_TEST_ZLIB_CALLS_AND_A_MISSING_ONE(X) X(zlibVersion) X(kvorNoSuchCallOfZlib) X(crc32)
KVOR_SYSTEM_CALLS_TABLE(TTestZlibCalls, KVOR_TEST_ZLIB_CALLS);
KVOR_SYSTEM_CALLS_TABLE(TTestZlibCallsAndAMissingOne, KVOR_TEST_ZLIB_CALLS_AND_A_MISSING_ONE);

// A table of calls is bound whole or not at all: every call by its name, the
// first missing call or a missing library reported by name.
TEST(SystemLibraryTest, BindsATableOfCallsWholeOrReportsWhatIsMissing)
{
    const auto zlib = BindSystemCalls<TTestZlibCalls>("libz.so.1");
    ASSERT_NE(zlib.zlibVersion, nullptr);
    ASSERT_NE(zlib.crc32, nullptr);
    EXPECT_EQ(zlib.zlibVersion()[0], '1');
    // The CRC-32 of "123456789", the check value of the polynomial.
    const unsigned char digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(zlib.crc32(0, digits, sizeof digits), 0xCBF43926u);

    try {
        BindSystemCalls<TTestZlibCallsAndAMissingOne>("libz.so.1");
        ADD_FAILURE() << "bound";
    } catch (const ELibraryEntryError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("[Ошибка загрузки программы kvorNoSuchCallOfZlib]. Код: 0"));
    }
    try {
        BindSystemCalls<TTestZlibCalls>("libDraventNoSuchLibrary.so.7");
        ADD_FAILURE() << "loaded";
    } catch (const ELibraryLoadError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("[Ошибка загрузки библиотеки libDraventNoSuchLibrary.so.7]. Код: 0"));
    }
}
