#pragma once
// Spreadsheet files read back by a headless LibreOffice: every sheet of every
// file as the texts a user sees in its cells (CSV "as shown"), so a test can
// check what a number format displays and that the file opens at all.
//
// One start of LibreOffice converts all the files of a call. It runs with a
// throw-away profile whose locale is pinned to en-US, so formats written with
// ',' and '.' show them on any machine, and it is killed when it hangs.
//
//   if (!LibreOfficeChecksWanted())
//       GTEST_SKIP() << "run with the libreoffice label";
//   const TShownWorkbooks shown = ShowInLibreOffice({xlsxFile, xmlFile});
//   ASSERT_TRUE(shown.Failure.isEmpty()) << shown.Failure.toStdString();
//   EXPECT_EQ(shown.SheetNames(xlsxFile), (QStringList{u"Отчет"_s}));
//   EXPECT_EQ(shown.Cell(xlsxFile, u"Отчет"_s, 3, 2), u"(1,234.500)");   // row 3, column B
//
// A file LibreOffice cannot open gives no output; that is a failure here.
// A test program runs such tests through add_dravent_libreoffice_check in
// tests/CMakeLists.txt (CTest label "libreoffice"), which sets
// DRAVENT_LIBREOFFICE_CHECKS; its ordinary run skips them.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <vector>

inline bool LibreOfficeChecksWanted()
{
    return !qEnvironmentVariableIsEmpty("DRAVENT_LIBREOFFICE_CHECKS");
}

// The rows of a CSV text, each a list of cells; quoted cells may hold the
// separator, doubled quotes and line breaks.
inline std::vector<QStringList> ParseCsv(const QString &Text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        any = true;
        if (quoted) {
            if (c == u'"' && i + 1 < Text.size() && Text[i + 1] == u'"')
                cell += Text[++i];
            else if (c == u'"')
                quoted = false;
            else
                cell += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << cell;
            cell.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
                ++i;
            row << cell;
            rows.push_back(row);
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
        }
    }
    if (any) {
        row << cell;
        rows.push_back(row);
    }
    return rows;
}

struct TShownWorkbooks {
    QString Failure;   // empty when every file gave its sheets
    // Per file given (as given): sheet name -> rows of shown texts.
    QMap<QString, QMap<QString, std::vector<QStringList>>> Books;

    QStringList SheetNames(const QString &File) const { return Books.value(File).keys(); }
    // The shown text of a cell counted from 1; empty outside the written area.
    QString Cell(const QString &File, const QString &Sheet, int Row, int Col) const
    {
        const auto rows = Books.value(File).value(Sheet);
        if (Row < 1 || Row > int(rows.size()) || Col < 1 || Col > rows[size_t(Row - 1)].size())
            return QString();
        return rows[size_t(Row - 1)][Col - 1];
    }
};

// Converts the files with one start of LibreOffice into OutDir, each as
// "book<n>.<its suffix>" converted to Format (a --convert-to argument). It
// runs with a throw-away profile whose locale is en-US and is killed when it
// hangs. Answers an empty text, or what went wrong; Log receives its output.
inline QString ConvertInLibreOffice(const QStringList &Files, const QString &Format, const QString &OutDir,
                                    QString *Log = nullptr, const QString &InFilter = QString(),
                                    int TimeoutMs = 180000)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return QStringLiteral("soffice is not installed (scripts/setup.sh installs it)");
    QTemporaryDir work;
    const QString profile = work.filePath(QStringLiteral("profile"));
    const QString in = work.filePath(QStringLiteral("in"));
    if (!work.isValid() || !QDir().mkpath(profile + QStringLiteral("/user")) || !QDir().mkpath(in))
        return QStringLiteral("no temporary folder for LibreOffice");
    {
        // The locale numbers are shown in, and the one of the program's texts.
        QFile settings(profile + QStringLiteral("/user/registrymodifications.xcu"));
        if (!settings.open(QIODevice::WriteOnly))
            return settings.errorString();
        settings.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooSetupSystemLocale" oor:op="fuse"><value>en-US</value></prop></item>
<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="ooLocale" oor:op="fuse"><value>en-US</value></prop></item>
</oor:items>
)");
    }
    // Each file goes in under a plain name of its own, so that the outputs,
    // named after the input, tell the files apart.
    QStringList inputs;
    for (int i = 0; i < Files.size(); ++i) {
        const QString copy = QStringLiteral("%1/book%2.%3").arg(in).arg(i + 1).arg(QFileInfo(Files[i]).suffix());
        if (!QFile::copy(Files[i], copy))
            return QStringLiteral("cannot read %1").arg(Files[i]);
        inputs << copy;
    }
    QStringList arguments{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--norestore")};
    if (!InFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + InFilter;
    arguments << QStringLiteral("--convert-to") << Format << QStringLiteral("--outdir") << OutDir;
    arguments << inputs;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));   // sheet names in file names
    environment.insert(QStringLiteral("HOME"), work.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, arguments);
    if (!process.waitForFinished(TimeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return QStringLiteral("LibreOffice did not finish: ") + QString::fromLocal8Bit(process.readAll());
    }
    if (Log)
        *Log = QString::fromLocal8Bit(process.readAll());
    return QString();
}

// Converts the files with one start of LibreOffice. InFilter names the import
// filter when the type is not detected from the content; it applies to all
// files of the call.
inline TShownWorkbooks ShowInLibreOffice(const QStringList &Files, const QString &InFilter = QString(),
                                         int TimeoutMs = 180000)
{
    TShownWorkbooks result;
    QTemporaryDir work;
    const QString out = work.filePath(QStringLiteral("out"));
    QString log;
    // Comma, double quote, UTF-8, texts as shown, every sheet to a file of its own.
    result.Failure = ConvertInLibreOffice(
        Files, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,-1"), out,
        &log, InFilter, TimeoutMs);
    if (!result.Failure.isEmpty())
        return result;
    const QStringList written = QDir(out).entryList({QStringLiteral("*.csv")}, QDir::Files);
    for (int i = 0; i < Files.size(); ++i) {
        const QString prefix = QStringLiteral("book%1-").arg(i + 1);
        QMap<QString, std::vector<QStringList>> sheets;
        for (const QString &name : written) {
            if (!name.startsWith(prefix))
                continue;
            QFile csv(QDir(out).filePath(name));
            if (!csv.open(QIODevice::ReadOnly))
                continue;
            sheets.insert(name.mid(prefix.size(), name.size() - prefix.size() - 4), ParseCsv(QString::fromUtf8(csv.readAll())));
        }
        if (sheets.isEmpty() && result.Failure.isEmpty())
            result.Failure = QStringLiteral("LibreOffice wrote nothing for %1:\n%2").arg(Files[i], log);
        result.Books.insert(Files[i], sheets);
    }
    return result;
}
