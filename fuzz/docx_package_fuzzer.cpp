// Feeds arbitrary bytes, as an existing document to append to, to the DOCX
// package reader: the archive is unpacked into the reader's own temporary
// folder (names leading out of it, links, oversized or bomb entries
// refused), the main part is found through the package relationships and
// read without document type declarations, and a relationship of the main
// document is resolved. Besides "no crash, no leak, no hang", nothing may
// land outside the reader's folder and every file a relationship names
// must lie inside it.

#include "FuzzCheck.h"
#include "FuzzFolders.h"

#include "plessa/DocxParsers.h"

#include "core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>

namespace {


struct Setup {
    bool inMemory = UseMemoryTempFolder();
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("sub/fuzz.docx"));
    Setup() { QDir(dir.path()).mkpath(QStringLiteral("sub")); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    {
        QFile file(setup.path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        TDocxDocumentParser parser;
        if (parser.AnalyseDocXFile(setup.path)) {
            const QString root = QDir(parser.WorkDir()).canonicalPath();
            for (const char *id : {"rId1", "rId2", "rId7"}) {
                const QString file = parser.RelationshipFile(QString::fromLatin1(id));
                if (!file.isEmpty())
                    Check(QFileInfo(file).canonicalFilePath().startsWith(root + QLatin1Char('/')));
            }
        }
    } catch (const Exception &) {
    }
    // Whatever the archive named, only the input stands beside it.
    Check(QDir(setup.dir.filePath(QStringLiteral("sub"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                      QDir::Hidden) ==
          QStringList{QStringLiteral("fuzz.docx")});
    Check(QDir(setup.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) ==
          QStringList{QStringLiteral("sub")});
    return 0;
}
