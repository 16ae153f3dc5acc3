// Feeds arbitrary bytes to the fixed-width data set: the input is split at the
// first "\n====\n" into the schema text and the data text (a lone input is the
// schema with empty data), both are written beside each other, and the data
// set is opened, every record walked forwards and backwards, every field read
// by index and by name, and the first record located again by its values.
// Besides "no crash, no leak, no hang, no huge allocation", a bad file must end
// in EDatabaseError only.

#include "FuzzCheck.h"
#include "FuzzFolders.h"

#include "shell/FixedAsciiDatasets.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>

namespace {


struct Setup {
    bool inMemory = UseMemoryTempFolder();
    QTemporaryDir dir;
    QString data = dir.filePath(QStringLiteral("fuzz.txt"));
    QString schema = FixedSchemaFileName(data);
};

void Put(const QString &path, const char *bytes, qsizetype size)
{
    QFile f(path);
    Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    Check(f.write(bytes, size) == size);
}

void Walk(TFixedAsciiDataset &set)
{
    const int fields = int(set.Fields().size());
    int seen = 0;
    for (set.First(); !set.Eof(); set.Next()) {
        Check(set.CurrentLine() >= 0 && set.CurrentLine() < set.RecordCount());
        for (int i = 0; i < fields; ++i) {
            const QString &name = set.Fields()[std::size_t(i)].Name;
            (void)set.FieldValue(i);
            Check(set.FieldByName(name) == set.FieldValue(set.FieldIndex(name)));
        }
        ++seen;
    }
    Check(seen == set.RecordCount());
    for (set.Last(); !set.Bof(); set.Prior())
        --seen;
    Check(seen == 0);
}

// The columns of every field of the first lines read as each type.
void ReadEveryType(const TFixedAsciiDataset &set, const QByteArray &data)
{
    static const TFieldType kTypes[] = {ftString, ftFloat, ftInteger, ftBoolean,
                                        ftDate,   ftTime,  ftDateTime};
    const std::vector<QByteArray> lines = SplitFixedLines(data);
    for (std::size_t n = 0; n < lines.size() && n < 16; ++n) {
        const QByteArray &line = lines[n];
        for (const TFixedFieldDef &f : set.Fields()) {
            const qsizetype start = f.Start - 1;
            if (start >= line.size())
                break;
            const QByteArrayView text = QByteArrayView(line).sliced(start, std::min<qsizetype>(f.Width, line.size() - start));
            for (TFieldType t : kTypes)
                (void)ParseFixedFieldText(t, text);
        }
    }
}

void LocateFirst(TFixedAsciiDataset &set)
{
    set.First();
    if (set.IsEmpty() || set.Fields().empty())
        return;
    QStringList names;
    QVariantList values;
    for (std::size_t i = 0; i < set.Fields().size() && i < 4; ++i) {
        // Names repeat in a hostile schema; the first of a name is the one found.
        if (set.FieldIndex(set.Fields()[i].Name) != int(i))
            continue;
        names.append(set.Fields()[i].Name);
        values.append(set.FieldValue(int(i)));
    }
    if (names.isEmpty())
        return;
    const int first = set.CurrentLine();
    set.Last();
    Check(set.Locate(names, values));
    Check(set.CurrentLine() <= first || set.CurrentLine() == set.RecordCount() - 1);
    set.Locate(names, values, loCaseInsensitive | loPartialKey);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    const char *bytes = reinterpret_cast<const char *>(data);
    const QByteArrayView input(bytes, qsizetype(size));
    static constexpr char kSeparator[] = "\n====\n";
    const qsizetype cut = input.indexOf(QByteArrayView(kSeparator));
    const qsizetype dataBegin = cut < 0 ? input.size() : cut + qsizetype(std::strlen(kSeparator));
    const QByteArray dataBytes(bytes + dataBegin, input.size() - dataBegin);
    Put(setup.schema, bytes, cut < 0 ? input.size() : cut);
    Put(setup.data, dataBytes.constData(), dataBytes.size());
    TFixedAsciiDataset set;
    set.SetFileName(setup.data);
    set.SetAutoSave(false);
    try {
        set.Open();
    } catch (const EDatabaseError &) {
        Check(!set.Active());
        return 0;
    }
    Walk(set);
    ReadEveryType(set, dataBytes);
    LocateFirst(set);
    return 0;
}
