// Feeds arbitrary bytes to the readers of variant files: the whole-variant
// reader (as an exchange file from memory, or as a variant file with its
// attached document from disk) and the head-only reader of the variant list.
// Besides "no crash, no leak, no hang, no huge allocation", a variant that
// was read must save and read back again. The first byte picks the reader;
// the rest is the file.

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/MessageService.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "shell/ProjectFiles.h"
#include "shell/Projects.h"
#include "statements/StatementClasses.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// An item with a matrix of three fields, so that item heads and matrices are read.
class FuzzItem : public TKvorItem
{
    KVOR_OBJECT_CLASS(FuzzItem)

public:
    static constexpr int DefaultFieldsCount() { return 3; }
    explicit FuzzItem(TKvorHostObject *AOwner) : TKvorItem(AOwner, DefaultFieldsCount()) {}
};
KVOR_DEFINE_OBJECT_CLASS(FuzzItem, TKvorItem)

// Answers every question with its default button, silently.
class QuietMessages final : public TMessageService
{
public:
    int Show(const TMessageRequest &request) override { return DefaultMessageResult(request); }
};

struct Setup {
    Setup()
    {
        RegisterProjectClasses();
        // Statement families read their lines' values from compact tails.
        RegisterStatementClasses();
        RegisterKvorClass(&FuzzItem::ClassInfo);
        // The class names of the seeds written by the shell tests.
        RegisterKvorClass(QStringLiteral("TestInputFamily"), TTreeFamily::ClassInfo.Construct);
        RegisterKvorClass(QStringLiteral("TestSumFamily"), TTreeFamily::ClassInfo.Construct);
        RegisterKvorClass(QStringLiteral("TestMatrixItem"), FuzzItem::ClassInfo.Construct);
        InstallMessageService(&messages);
        // Documents found in a file are never written anywhere.
        ProjectFileHooks().ChooseAttachedDocumentPath = [](const QString &) { return QString(); };
    }
    QuietMessages messages;
    QTemporaryDir dir;
};

void ReadBack(TProject &P)
{
    TMemoryStream saved;
    P.SaveToStream(saved);
    saved.SetPosition(0);
    TProject again(nullptr);
    again.LoadFromStream(saved);
    Check(again.GetVarNum() == P.GetVarNum() && again.GetEntName() == P.GetEntName() &&
          again.GetCount() == P.GetCount() && again.Notes() == P.Notes());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    if (size < 1)
        return 0;
    const int mode = data[0] % 3;
    const QByteArrayView file(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        if (mode == 0) {
            TProject p(nullptr);
            TMemoryStream stream(file);
            p.LoadFromStream(stream);
            ReadBack(p);
        } else if (mode == 1) {
            const QString name = setup.dir.path() + QStringLiteral("/000001.var");
            {
                QFile f(name);
                Check(f.open(QIODevice::WriteOnly) && f.write(file.data(), file.size()) == file.size());
            }
            TProject p(nullptr);
            p.LoadFromFile(name);
        } else {
            TVarDesc desc(nullptr);
            TMemoryStream stream(file);
            desc.LoadFromStream(stream);
        }
    } catch (const Exception &) {
    }
    Check(StreamFormatVersion == 0);
    return 0;
}
