// Appending to an existing RTF file: the file's font and colour tables are
// read with a small tokenizer, the fonts and colours the export uses that
// the file lacks are added to those tables, the export's nodes take the
// file's numbers, and the new sections stand before the file's final brace.
#include "sorvane/RtfModel.h"
#include "sorvane/RtfReaders.h"
#include "sorvane/RtfTables.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

QByteArray ColorEntry(qint32 Color)
{
    return "\\red" + QByteArray::number(Color & 0xFF) + "\\green" + QByteArray::number((Color >> 8) & 0xFF) +
           "\\blue" + QByteArray::number((Color >> 16) & 0xFF) + ";";
}

} // namespace

void TRtfObject::Renumber(const std::vector<int> &Fonts, const std::vector<int> &Colors)
{
    if (m_nFontNo >= 0 && m_nFontNo < int(Fonts.size()))
        m_nFontNo = Fonts[std::size_t(m_nFontNo)];
    if (m_nTextColorNo >= 0 && m_nTextColorNo < int(Colors.size()))
        m_nTextColorNo = Colors[std::size_t(m_nTextColorNo)];
    for (int i = 0; i < Count(); ++i)
        Child(i)->Renumber(Fonts, Colors);
}

void TRtfCell::Renumber(const std::vector<int> &Fonts, const std::vector<int> &Colors)
{
    TRtfParagraph::Renumber(Fonts, Colors);
    if (m_nCellColorNo >= 0 && m_nCellColorNo < int(Colors.size()))
        m_nCellColorNo = Colors[std::size_t(m_nCellColorNo)];
}

QByteArray TRtfExport::AppendedTo(const QByteArray &Existing, const QString &FileName)
{
    if (Existing.isEmpty())
        return ToRtf();
    const QString badFormat = u"Файл \"%1\" имеет неправильный формат. Дозапись невозможна"_s.arg(
        QDir::toNativeSeparators(FileName));
    const qsizetype close = RtfFinalBrace(Existing);
    if (close < 0)
        throw ERtfError(badFormat);
    const qsizetype open = Existing.indexOf('{');

    const TRtfFileTables tables = ReadRtfTables(Existing.left(close), FileName);

    // Fonts: the file's number of every font of the export, the missing
    // ones added past the file's highest number.
    std::vector<int> fonts;
    QByteArray newFonts;
    int nextFont = 0;
    for (const auto &[number, name] : tables.Fonts)
        nextFont = std::max(nextFont, number + 1);
    static const char *const families[] = {"\\fnil", "\\froman", "\\fswiss", "\\fmodern", "\\fscript", "\\fdecor"};
    for (int i = 0; i < m_Fonts.Count(); ++i) {
        const QString name = m_Fonts.FontName(i);
        const auto found = std::find_if(tables.Fonts.begin(), tables.Fonts.end(), [&name](const auto &F) {
            return F.second.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found != tables.Fonts.end()) {
            fonts.push_back(found->first);
            continue;
        }
        fonts.push_back(nextFont);
        newFonts += "{\\f" + QByteArray::number(nextFont) + families[std::clamp(m_Fonts.Family(i), 0, 5)] +
                    "\\fcharset204 ";
        WriteRtfString(newFonts, name, true);
        newFonts += ";}";
        ++nextFont;
    }
    // Colours: numbered as in the file; the missing ones added at its end.
    std::vector<int> colors{0};
    QByteArray newColors;
    int colorCount = int(tables.Colors.size());
    for (int n = 1; n <= m_Colors.Count(); ++n) {
        const qint32 color = m_Colors.Color(n);
        const auto found = std::find(tables.Colors.begin(), tables.Colors.end(), color);
        if (found != tables.Colors.end()) {
            colors.push_back(int(found - tables.Colors.begin()));
            continue;
        }
        if (colorCount == 0) {
            // Entry 0 of a new table is the automatic colour.
            newColors += ";";
            colorCount = 1;
        }
        colors.push_back(colorCount++);
        newColors += ColorEntry(color);
    }

    // The insertions, from the last position back so that the earlier ones
    // stay where they were found.
    QByteArray head = Existing.left(close);
    const qsizetype afterHeader = tables.AfterHeader >= 0 ? tables.AfterHeader : open + 1;
    std::vector<std::pair<qsizetype, QByteArray>> inserts;
    if (!newFonts.isEmpty())
        inserts.emplace_back(tables.FontTableEnd >= 0 ? tables.FontTableEnd : afterHeader,
                             tables.FontTableEnd >= 0 ? newFonts : "{\\fonttbl" + newFonts + "}");
    if (!newColors.isEmpty()) {
        const qsizetype at = tables.ColorTableEnd >= 0  ? tables.ColorTableEnd
                             : tables.FontTableEnd >= 0 ? tables.FontTableEnd + 1
                                                        : afterHeader;
        inserts.emplace_back(at, tables.ColorTableEnd >= 0 ? newColors : "{\\colortbl " + newColors + "}");
    }
    std::stable_sort(inserts.begin(), inserts.end(), [](const auto &A, const auto &B) { return A.first > B.first; });
    for (const auto &[at, text] : inserts)
        head.insert(std::clamp<qsizetype>(at, 0, head.size()), text);

    Renumber(fonts, colors);
    m_nHeaderColorNo = m_nHeaderColorNo >= 0 && m_nHeaderColorNo < int(colors.size()) ? colors[std::size_t(m_nHeaderColorNo)] : 0;
    WriteDocuments(head);
    head += "}";
    head += kCrLf;
    return head;
}
