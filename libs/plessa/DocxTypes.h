#pragma once
// The plain types of the DOCX library: the kinds of document nodes, the
// sides of a picture's crop, the integer arrays of column weights, the
// element names of WordprocessingML the writers and readers know, the
// kinds of package parts, and the encodings of a file read back.

#include <QString>
#include <QtGlobal>

#include <string_view>
#include <vector>

// The kind of a node; the same order as TRTFObjectType, plus the table a
// document read back keeps as it was.
enum TDocxObjectType : qint32 {
    dxptObject, dxptExport, dxptDocument, dxptParagraph, dxptUserTags, dxptText, dxptTable, dxptRow, dxptCell,
    dxtpPicture, dxtpExtraTable
};

// In a crop mask side s is the bit 1 << s.
enum TSideType : qint32 { psLeft, psTop, psRight, psBottom };

using TIntArray = std::vector<qint32>;

enum TXMLTag : qint32 {
    tgXml, tgTypes, tgRels, tgDeafault, tgOverride, tgDocument, tgHead, tgBody, tgSection, tgTitle, tgPara, tgArea,
    tgText, tgAreaProps, tgParaProps, tgHeader, tgFooter, tgTable, tgSpan, tgTHead, tgTBody, tgRow, tgHeaderCell,
    tgBodyCell, tgTabs, tgColumns, tgTblProps, tgTblPropsEx, tgTblBorders, tgTblCellMar, tgTrPr, tgCellProps,
    tgCellBorders, tgStyles, tgDocDefaults, tgLatent, tgStyle, tgDefaultProps, tgPict, tgShapeType, tgShape,
    tgFormulas, tgHyperlink, tgHeaderReference, tgFooterReference, tgPageSize, tgPageMargins, tgDocCols, tgDocGrid,
    tgPStyle, tgNone
};

enum TStreamType : qint32 {
    stNone, stWord, stContent_Types, stRels, stHeader, stFooter, stWordRels, stStyles, stDocProps, stWordTheme,
    stWordMedia
};

enum TXMLEncode : qint32 { enWindows1251, enUTF8 };

// The element name of a tag with its prefix ("w:tbl"); empty for tgNone.
QString XMLTagName(TXMLTag Tag);
std::string_view XMLTagBytes(TXMLTag Tag);
