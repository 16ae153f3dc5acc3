/*
 * Reads zip packages into memory and writes test archives through libzip directly, so the library
 * under test is not involved in either.
 */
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
        // The name in st belongs to the archive, so it has to be copied into a QString before
        // zip_discard.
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

void WriteZip(const QString &Path, const std::vector<ZipEntry> &Entries)
{
    QFile::remove(Path);
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(Path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    std::vector<QByteArray> keep;
    for (const ZipEntry &entry : Entries) {
        // libzip reads the buffers only in zip_close, so keep holds them until then; when the
        // vector grows, the bytes themselves stay in place.
        keep.push_back(entry.Data);
        zip_source_t *source = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        const zip_int64_t index = zip_file_add(z, entry.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << zip_strerror(z);
        // The Unix mode sits in the upper 16 bits of the attributes; octal 120777 marks a symbolic
        // link.
        if (entry.Link)
            zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}
