#include "PlessaTestSupport.h"

#include <QFile>

#include <zip.h>

QMap<QString, QByteArray> PackageParts(const QString &Path)
{
    QMap<QString, QByteArray> parts;
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(Path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        if (f) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        parts.insert(QString::fromUtf8(st.name), data);
    }
    zip_discard(z);
    return parts;
}
