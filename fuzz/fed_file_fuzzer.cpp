// Feeds arbitrary bytes to the exchange file reader: decoding, the OEM
// detection, every section lookup (absolute and by period block), the field
// split and both parsers. Besides "no crash, no leak, no hang", each record
// keeps the line it came from, a split never yields an empty field and the
// parsers answer for any text.

#include "FuzzCheck.h"

#include "core/TextHelpers.h"
#include "exchange/ImportUtils.h"

#include <QSet>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text;
    if (!DecodeFEDBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), text))
        return 0;
    TFEDFile f;
    f.SetText(text);

    // Every name that stands as a header somewhere, and the catalogue's own.
    QSet<QString> names = {QStringLiteral("Версия"), QStringLiteral("Предприятие"), QStringLiteral("Период"), QStringLiteral("Баланс"), QStringLiteral("Денежные средства")};
    for (const QString &line : f.FileText)
        if (line.size() > 2 && line.startsWith(u'[') && line.endsWith(u']') && line.size() < 64)
            names.insert(line.mid(1, line.size() - 2));
    for (const QString &name : names) {
        // The reader takes every character up to the blank as a blank.
        if (TrimBlanks(name).isEmpty())
            continue;
        for (int n = 0; n <= 3; ++n) {
            for (bool absolute : {true, false}) {
                if (!f.GetSection(name, n, absolute)) {
                    Check(f.RecordsCount() == 0);
                    continue;
                }
                for (int r = 0; r < f.RecordsCount(); ++r) {
                    const int row = f.GetNumRow(r);
                    Check(row >= 1 && row <= f.FileText.size());
                    Check(f.DivideIntoValues(r));
                    for (const QString &field : f.StringText) {
                        Check(!field.isEmpty());
                        (void)FEDStrToValue(field, 1);
                        (void)FEDStrToValue(field, 1e9);
                        (void)FEDStrToDate(field);
                    }
                    f.AddError(f.Record(r), row);
                }
            }
        }
    }
    return 0;
}
