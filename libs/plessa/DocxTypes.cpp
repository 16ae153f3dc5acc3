/*
 * Maps a tag to its element name, as raw bytes and as a QString. The byte table is the one source:
 * the string table is filled from it, so a name is changed in a single place. Both lookups answer
 * empty for a value outside the enum.
 */
#include "plessa/DocxTypes.h"

#include <array>

using namespace Qt::StringLiterals;

std::string_view XMLTagBytes(TXMLTag Tag)
{
    // The position is the tag's value, so a tag added to TXMLTag needs its name at the same place
    // here.
    static constexpr std::array<std::string_view, tgNone + 1> names{
        "xml", "Types", "Relationships", "Default", "Override", "w:document", "head", "w:body", "w:sectPr", "title",
        "w:p", "w:r", "w:t", "w:rPr", "w:pPr", "w:hdr", "w:ftr", "w:tbl", "span", "thead", "tbody", "w:tr", "th",
        "w:tc", "w:tabs", "w:tblGrid", "w:tblPr", "w:tblPrEx", "w:tblBorders", "w:tblCellMar", "w:trPr", "w:tcPr",
        "w:tcBorders", "w:styles", "w:docDefaults", "w:latentStyles", "w:style", "w:rPrDefault", "w:pict",
        "v:shapetype", "v:shape", "v:formulas", "w:hyperlink",
        // WordprocessingML names are case-sensitive: these are the schema's spellings.
        "w:headerReference", "w:footerReference", "w:pgSz", "w:pgMar", "w:cols", "w:docGrid", "w:pStyle", ""};
    return Tag >= 0 && Tag <= tgNone ? names[std::size_t(Tag)] : std::string_view();
}

QString XMLTagName(TXMLTag Tag)
{
    // Filled on the first call only; later calls copy a shared string.
    static const std::array<QString, tgNone + 1> names = [] {
        std::array<QString, tgNone + 1> all;
        for (int t = 0; t <= tgNone; ++t) {
            const std::string_view bytes = XMLTagBytes(TXMLTag(t));
            if (!bytes.empty())
                all[std::size_t(t)] = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
        }
        return all;
    }();
    return Tag >= 0 && Tag <= tgNone ? names[std::size_t(Tag)] : QString();
}
