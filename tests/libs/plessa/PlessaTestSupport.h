#pragma once
// What the DOCX library tests share: exports made against a fixed list of
// installed fonts, the XML a node writes, and the outside check of a part
// by xmllint.

#include "plessa/DocxDesktops.h"
#include "plessa/DocxImplement.h"
#include "plessa/DocxStreams.h"

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The fonts "installed" while a test runs.
class FixedFonts
{
public:
    explicit FixedFonts(QStringList Families = {QStringLiteral("Times New Roman"), QStringLiteral("Arial"),
                                                QStringLiteral("Courier New")})
    {
        SetInstalledFontFamilies(std::move(Families));
    }
    ~FixedFonts() { SetInstalledFontFamilies(std::nullopt); }
    FixedFonts(const FixedFonts &) = delete;
    FixedFonts &operator=(const FixedFonts &) = delete;
};

inline TRTFPtr<TDocxExport> NewExport()
{
    return TRTFPtr<TDocxExport>(new TDocxExport);
}

// The text a writer holds after its prolog line.
inline QString BodyOf(const TCustomDocxStream &Stream)
{
    const QString all = QString::fromUtf8(Stream.Data());
    return all.mid(all.indexOf(QStringLiteral("\r\n")) + 2);
}

// The XML one node writes.
inline QString XmlOf(TDocxObject &Node)
{
    TWordStream stream;
    Node.SaveToStream(stream);
    return BodyOf(stream);
}

// document.xml of the export.
inline QString MainDocumentOf(TDocxExport &Export)
{
    TWordStream stream;
    Export.WriteMainDocument(stream);
    return QString::fromUtf8(stream.Data());
}

// The text without the blanks and line ends between elements, for looking
// up element sequences whatever the layout.
inline QString Flat(QString Xml)
{
    static const QRegularExpression between(QStringLiteral(">\\s+<"));
    return Xml.replace(between, QStringLiteral("><")).trimmed();
}

// xmllint's verdict on the part (empty when well-formed), and whether the
// part holds a character below U+0020 other than tab, LF and CR.
inline QString XmllintErrors(const TCustomDocxStream &Stream)
{
    QTemporaryDir dir;
    Stream.StoreToFile(dir.path());
    QProcess lint;
    lint.start(QStringLiteral(DRAVENT_XMLLINT),
               {QStringLiteral("--noout"), dir.filePath(Stream.PartName())});
    if (!lint.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    QString errors = QString::fromUtf8(lint.readAllStandardError());
    if (lint.exitCode() != 0 && errors.isEmpty())
        errors = QStringLiteral("xmllint failed");
    for (const char byte : Stream.Data())
        if (quint8(byte) < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            errors += QStringLiteral(" control character %1").arg(int(byte));
    return errors;
}

// The entries of a zip package by name; empty when it cannot be read.
QMap<QString, QByteArray> PackageParts(const QString &Path);

// An archive written entry by entry; a link entry stores its data as the
// link's target.
struct ZipEntry {
    QString Name;
    QByteArray Data;
    bool Link = false;
};
void WriteZip(const QString &Path, const std::vector<ZipEntry> &Entries);
