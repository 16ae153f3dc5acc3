#include "plessa/DocxTypes.h"

#include <array>

using namespace Qt::StringLiterals;

QString XMLTagName(TXMLTag Tag)
{
    static const std::array<QString, tgNone + 1> names{
        u"xml"_s, u"Types"_s, u"Relationships"_s, u"Default"_s, u"Override"_s, u"w:document"_s, u"head"_s,
        u"w:body"_s, u"w:sectPr"_s, u"title"_s, u"w:p"_s, u"w:r"_s, u"w:t"_s, u"w:rPr"_s, u"w:pPr"_s, u"w:hdr"_s,
        u"w:ftr"_s, u"w:tbl"_s, u"span"_s, u"thead"_s, u"tbody"_s, u"w:tr"_s, u"th"_s, u"w:tc"_s, u"w:tabs"_s,
        u"w:tblGrid"_s, u"w:tblPr"_s, u"w:tblPrEx"_s, u"w:tblBorders"_s, u"w:tblCellMar"_s, u"w:trPr"_s,
        u"w:tcPr"_s, u"w:tcBorders"_s, u"w:styles"_s, u"w:docDefaults"_s, u"w:latentStyles"_s, u"w:style"_s,
        u"w:rPrDefault"_s, u"w:pict"_s, u"v:shapetype"_s, u"v:shape"_s, u"v:formulas"_s, u"w:hyperlink"_s,
        // WordprocessingML names are case-sensitive: these are the schema's spellings.
        u"w:headerReference"_s, u"w:footerReference"_s, u"w:pgSz"_s, u"w:pgMar"_s, u"w:cols"_s, u"w:docGrid"_s,
        u"w:pStyle"_s, QString()};
    return Tag >= 0 && Tag <= tgNone ? names[std::size_t(Tag)] : QString();
}
