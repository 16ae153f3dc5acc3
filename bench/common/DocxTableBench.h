#pragma once
// A wide report written as a DOCX package through the document interfaces:
// 500 body rows of 120 periods with 3 columns each (180,500 cells, 26
// sub-tables on a budget of 14 columns), set up and filled as the export
// managers do. Its baseline: a writer that appends the same document.xml
// bytes, line by line, into a buffer reserved for them and deflates them at
// the package's level into a file. The baseline takes its bytes from an
// export of its own made before it is timed, and checks afterwards that the
// package of the measured export holds exactly the bytes it appended.

#include "plessa/DocxImplement.h"
#include "plessa/DocxZip.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zip.h>
#include <zlib.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DocxTableBench {

inline constexpr int kRows = 500;
inline constexpr int kPeriods = 120;
inline constexpr int kPerPeriod = 3;
inline constexpr int kCols = 1 + kPeriods * kPerPeriod;
inline constexpr double kCells = double(kRows) * kCols;

inline QString CellText(int Row, int Col)
{
    return Col == 0 ? QStringLiteral("Статья %1").arg(Row) : QString::number(Row * 1.25 + Col, 'f', 2);
}

inline void FillTable(IRTFExport &Export)
{
    TRTFPtr<IRTFTable> table = Export.AddDocument()->AddTable();
    table->SetFontName(QStringLiteral("Arial"));
    table->SetFontSize(8);
    table->SetColumnsOnPage(14);
    table->SetFixedCols(1);
    table->SetStdCols(kPeriods);
    table->SetColsPerPeriod(kPerPeriod);
    table->SetFixedRows(1);
    table->SetBodyRows(kRows - 1);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            table->GetCells(r, c)->AddText()->SetText(CellText(r, c));
}

// The folder both sides write into, and the package the export wrote last.
inline QTemporaryDir &Folder()
{
    static QTemporaryDir folder;
    return folder;
}

inline QString PackageName()
{
    return Folder().filePath(QStringLiteral("table.docx"));
}

// document.xml of a package; empty when it cannot be read.
inline std::string DocumentXmlOf(const QString &Package)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(Package).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    std::string bytes;
    zip_stat_t st;
    if (zip_stat(archive, "document.xml", 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
        if (zip_file_t *file = zip_fopen(archive, "document.xml", 0)) {
            bytes.resize(std::size_t(st.size));
            if (zip_fread(file, bytes.data(), st.size) != zip_int64_t(st.size))
                bytes.clear();
            zip_fclose(file);
        }
    }
    zip_discard(archive);
    return bytes;
}

inline bool WriteDocx(const QString &Target)
{
    TRTFPtr<TDocxExport> exporter(new TDocxExport);
    exporter->SetFileName(Target);
    exporter->SetPermission(ptOverWrite);
    exporter->SetAutoShowWord(false);
    FillTable(*exporter.Get());
    return exporter->Execute() == 0;
}

struct FixedFonts {
    FixedFonts() { SetInstalledFontFamilies(QStringList{QStringLiteral("Times New Roman"), QStringLiteral("Arial")}); }
    ~FixedFonts() { SetInstalledFontFamilies(std::nullopt); }
};

inline void WriteThroughTheInterfaces(benchmark::State &State)
{
    FixedFonts fonts;
    for (auto _ : State)
        if (!WriteDocx(PackageName()))
            State.SkipWithError("the export failed");
    State.counters["cells/s"] = benchmark::Counter(kCells * double(State.iterations()), benchmark::Counter::kIsRate);
}

// Appends the lines into a buffer reserved for them, then deflates the
// buffer at the package's level into a file, a block at a time.
inline bool AppendAndDeflate(const std::vector<std::string_view> &Lines, std::size_t Size, std::string &Buffer,
                             const QString &Target)
{
    Buffer.clear();
    Buffer.reserve(Size);
    for (const std::string_view line : Lines)
        Buffer.append(line);
    QFile file(Target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    z_stream zip{};
    if (deflateInit2(&zip, kDocxDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::vector<char> block(std::size_t(256) << 10);
    zip.next_in = reinterpret_cast<Bytef *>(Buffer.data());
    zip.avail_in = uInt(Buffer.size());
    int result = Z_OK;
    bool written = true;
    do {
        zip.next_out = reinterpret_cast<Bytef *>(block.data());
        zip.avail_out = uInt(block.size());
        result = deflate(&zip, Z_FINISH);
        const qint64 produced = qint64(block.size() - zip.avail_out);
        written = written && file.write(block.data(), produced) == produced;
    } while (result == Z_OK);
    deflateEnd(&zip);
    return result == Z_STREAM_END && written;
}

inline void DocumentXmlAppendedAndDeflated(benchmark::State &State)
{
    // The bytes of an export of the same table, as the lines a writer appends.
    const QString reference = Folder().filePath(QStringLiteral("reference.docx"));
    std::string xml;
    {
        FixedFonts fonts;
        if (WriteDocx(reference))
            xml = DocumentXmlOf(reference);
    }
    if (xml.empty()) {
        State.SkipWithError("no package to take document.xml from");
        return;
    }
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < xml.size();) {
        const std::size_t end = xml.find('\n', at);
        const std::size_t next = end == std::string::npos ? xml.size() : end + 1;
        lines.emplace_back(xml.data() + at, next - at);
        at = next;
    }
    const QString target = Folder().filePath(QStringLiteral("alone.deflated"));
    std::string buffer;
    for (auto _ : State) {
        if (!AppendAndDeflate(lines, xml.size(), buffer, target))
            State.SkipWithError("deflating failed");
        // Every round appends into a buffer of its own, as every export does.
        State.PauseTiming();
        std::string().swap(buffer);
        State.ResumeTiming();
    }
    AppendAndDeflate(lines, xml.size(), buffer, target);
    // The measured export (when it ran) wrote exactly the bytes appended here.
    const std::string measured = QFile::exists(PackageName()) ? DocumentXmlOf(PackageName()) : xml;
    if (buffer != xml || measured != buffer)
        State.SkipWithError("the export's document.xml and the appended bytes differ");
    State.counters["xml_MB"] = double(xml.size()) / 1e6;
    State.counters["bytes/cell"] = double(xml.size()) / kCells;
}

} // namespace DocxTableBench
