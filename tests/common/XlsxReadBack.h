/*
 * Unpacks an .xlsx package with the unzip program and parses three of its parts once, in the
 * constructor, so that later lookups only search what was kept in memory. Shared strings and
 * styles are read before the sheet, because a cell refers to both by index and is resolved as it
 * is read. Cells are stored under their 1-based row and column. The part reader and the row height
 * parser are static and need no object.
 */
#pragma once
// The first sheet of an .xlsx file as a reader sees it: every cell's text
// (shared strings resolved, numbers as written), its number format and
// alignment from the style table, and the column widths. unzip reads the
// package parts.
//
//   const XlsxReadBack book(fileName);
//   ASSERT_TRUE(book.Failure.isEmpty()) << qPrintable(book.Failure);
//   EXPECT_EQ(book.Text(3, 2), u"Запасы");             // row 3, column B
//   EXPECT_EQ(book.Cell(3, 4).Vertical, u"center");

#include <QHash>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <utility>
#include <vector>

struct XlsxCellRead {
    QString Text;
    QString Format = QStringLiteral("General");
    QString Horizontal;   // empty: general
    QString Vertical;     // empty: bottom
    bool Wrap = false;
    bool HasValue = false;   // a cell with only a style (a border) has none
};

class XlsxReadBack
{
public:
    explicit XlsxReadBack(const QString &File)
    {
        // A missing or unreadable part comes back empty, but only an empty sheet sets Failure: a
        // workbook without shared strings or styles still reads.
        const QByteArray strings = Part(File, QStringLiteral("xl/sharedStrings.xml"));
        const QByteArray styles = Part(File, QStringLiteral("xl/styles.xml"));
        const QByteArray sheet = Part(File, QStringLiteral("xl/worksheets/sheet1.xml"));
        if (sheet.isEmpty()) {
            Failure = QStringLiteral("no first sheet in ") + File;
            return;
        }
        ReadStrings(strings);
        ReadStyles(styles);
        ReadSheet(sheet);
    }

    QString Failure;

    // A position the sheet doesn't hold answers a default cell: no text, General format, HasValue
    // false.
    XlsxCellRead Cell(int Row, int Col) const { return m_cells.value({Row, Col}); }
    QString Text(int Row, int Col) const { return Cell(Row, Col).Text; }
    // The stored width of a column (in characters); 0 when none is stored.
    double Width(int Col) const
    {
        // Both ends of a range belong to it: an entry with min 2 and max 4 gives its width to
        // columns 2, 3 and 4. The first entry that holds the column wins.
        for (const auto &[range, width] : m_widths)
            if (Col >= range.first && Col <= range.second)
                return width;
        return 0;
    }

    // One part of the package, empty when it cannot be read.
    static QByteArray Part(const QString &File, const QString &Name)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), File, Name});
        if (!unzip.waitForFinished(60000))
            return {};
        return unzip.readAllStandardOutput();
    }
    // The stored heights of a sheet's rows (1-based) in points, from its XML.
    static QMap<int, double> RowHeights(const QByteArray &SheetXml)
    {
        QMap<int, double> heights;
        QXmlStreamReader xml(SheetXml);
        // Only rows that carry an ht attribute get an entry, so a row left at the default height
        // is absent from the map rather than zero.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1StringView("row") &&
                xml.attributes().hasAttribute(QStringLiteral("ht")))
                heights.insert(xml.attributes().value(QStringLiteral("r")).toInt(),
                               xml.attributes().value(QStringLiteral("ht")).toDouble());
        return heights;
    }

private:
    struct Style {
        int NumFmt = 0;
        QString Horizontal;
        QString Vertical;
        bool Wrap = false;
    };

    void ReadStrings(const QByteArray &Xml)
    {
        QXmlStreamReader xml(Xml);
        QString current;
        while (!xml.atEnd()) {
            xml.readNext();
            // A string item may hold several text runs, each in its own t element; they are joined
            // until the item closes. Items are appended in file order, as cells name them by
            // position.
            if (xml.isStartElement() && xml.name() == u"si")
                current.clear();
            else if (xml.isStartElement() && xml.name() == u"t")
                current += xml.readElementText();
            else if (xml.isEndElement() && xml.name() == u"si")
                m_strings << current;
        }
    }

    void ReadStyles(const QByteArray &Xml)
    {
        QXmlStreamReader xml(Xml);
        // Cells name a style by its position within cellXfs alone. The style part can also have xf
        // elements under cellStyleXfs, and counting those would shift the indices.
        bool inXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"numFmt")
                m_formats.insert(xml.attributes().value(QStringLiteral("numFmtId")).toInt(),
                                 xml.attributes().value(QStringLiteral("formatCode")).toString());
            else if (xml.isStartElement() && xml.name() == u"cellXfs")
                inXfs = true;
            else if (xml.isEndElement() && xml.name() == u"cellXfs")
                inXfs = false;
            else if (inXfs && xml.isStartElement() && xml.name() == u"xf")
                m_styles.push_back({xml.attributes().value(QStringLiteral("numFmtId")).toInt(), {}, {}, false});
            else if (inXfs && xml.isStartElement() && xml.name() == u"alignment") {
                // The alignment element is nested in its xf, so it belongs to the style added
                // last.
                Style &s = m_styles.back();
                s.Horizontal = xml.attributes().value(QStringLiteral("horizontal")).toString();
                s.Vertical = xml.attributes().value(QStringLiteral("vertical")).toString();
                s.Wrap = xml.attributes().value(QStringLiteral("wrapText")) == u"1";
            }
        }
    }

    void ReadSheet(const QByteArray &Xml)
    {
        QXmlStreamReader xml(Xml);
        std::pair<int, int> at;
        XlsxCellRead cell;
        QString type;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"col") {
                const auto a = xml.attributes();
                m_widths.push_back({{a.value(QStringLiteral("min")).toInt(), a.value(QStringLiteral("max")).toInt()}, a.value(QStringLiteral("width")).toDouble()});
            } else if (xml.isStartElement() && xml.name() == u"c") {
                const auto a = xml.attributes();
                at = Position(a.value(QStringLiteral("r")).toString());
                type = a.value(QStringLiteral("t")).toString();
                cell = XlsxCellRead();
                // A missing s attribute converts to 0, so such a cell takes the first style.
                const int s = a.value(QStringLiteral("s")).toInt();
                if (s >= 0 && s < int(m_styles.size())) {
                    const Style &style = m_styles[size_t(s)];
                    // Built-in formats have ids but usually no numFmt entry; they are shown as the
                    // id itself, so id 4 with no entry reads as "4".
                    cell.Format = style.NumFmt == 0 ? QStringLiteral("General")
                                                    : m_formats.value(style.NumFmt, QString::number(style.NumFmt));
                    cell.Horizontal = style.Horizontal;
                    cell.Vertical = style.Vertical;
                    cell.Wrap = style.Wrap;
                }
            } else if (xml.isStartElement() && xml.name() == u"v") {
                const QString v = xml.readElementText();
                cell.HasValue = true;
                // For type s the value is an index into the shared strings: 0 gives the first one.
                // Anything else is kept as written, without conversion.
                cell.Text = type == u"s" ? m_strings.value(v.toInt()) : v;
            } else if (xml.isEndElement() && xml.name() == u"c") {
                m_cells.insert(at, cell);
            }
        }
    }

    // "AB12" as (12, 28).
    static std::pair<int, int> Position(const QString &Ref)
    {
        // Letters count as base 26 digits from A = 1: for "AB12", A gives 1, then B gives 1 * 26 +
        // 2 = 28, and the loop stops at i = 2, leaving "12" as the row.
        int col = 0;
        int i = 0;
        for (; i < Ref.size() && Ref[i].isLetter(); ++i)
            col = col * 26 + (Ref[i].unicode() - u'A' + 1);
        return {Ref.mid(i).toInt(), col};
    }

    QStringList m_strings;
    QHash<int, QString> m_formats;
    std::vector<Style> m_styles;
    QMap<std::pair<int, int>, XlsxCellRead> m_cells;
    std::vector<std::pair<std::pair<int, int>, double>> m_widths;
};
