/*
 * Turns a tree of runs, paragraphs and pictures into RTF bytes and keeps the font and colour
 * tables that the nodes refer to by number. Nodes climb their chain of owners to the export for
 * units, margins and those tables, and fall back to fixed defaults when there is no export above
 * them. Saving runs the other way: a paragraph states its full properties, then its children
 * append to the same byte array, and a run outside a table writes only what differs from its
 * paragraph. Text passes through one escaping routine, which also expands the control characters
 * that stand for tabs, breaks and special blanks. A font or colour must be added before its table
 * is written, or its number has no entry in that output.
 */
#include "sorvane/RtfModel.h"

#include "core/Cp1251.h"
#include "subtables/SubTableLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

using namespace Qt::StringLiterals;

// ---- the output ----------------------------------------------------------------------------

namespace {

// Writes the byte as a hex escape from its high and low half, so 0xC0 becomes \'C0.
void AppendHexByte(QByteArray &Out, unsigned char Byte)
{
    static const char digits[] = "0123456789ABCDEF";
    Out += "\\'";
    Out += digits[Byte >> 4];
    Out += digits[Byte & 0xF];
}

} // namespace

void AppendRtfWord(QByteArray &Out, const char *Name, int Value)
{
    // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of room
    // and its error code needs no check.
    char digits[16];
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), Value);
    Out.append(Name);
    Out.append(digits, end - digits);
    // The blank ends the control word and is swallowed by the reader. Without it, a digit or
    // letter that follows would be read as part of the word.
    Out.append(' ');
}

void WriteRtfString(QByteArray &Out, QStringView Text, bool TextMode)
{
    for (const QChar ch : Text) {
        // These control characters are placeholders inside the stored text, not bytes to print.
        // Code 19, for one, is what WithNbsp() puts in for a non-breaking blank.
        switch (ch.unicode()) {
        case 9: Out += "\\tab "; continue;
        case 10: Out += "\\line "; continue;
        case 12: Out += "\\page "; continue;
        case 17: Out += "\\endash "; continue;
        case 18: Out += "\\emdash "; continue;
        case 19: Out += "\\~"; continue;
        case 20: Out += "\\_"; continue;
        case 21: Out += "\\-"; continue;
        default: break;
        }
        const char encoded = Cp1251::EncodeChar(ch);
        // The encoder's '?' marks a character it could not map, so a real question mark has to be
        // told apart from it here.
        if (encoded == '?' && ch != u'?') {
            // Outside the code page: the Unicode word with one fallback byte,
            // as the file header declares (surrogates each get their own).
            AppendRtfWord(Out, "\\u", qint16(ch.unicode()));
            Out.back() = '?';
            continue;
        }
        const auto byte = static_cast<unsigned char>(encoded);
        const bool special = byte == '\\' || byte == '{' || byte == '}';
        // Printable ASCII passes as it is and other bytes go out in hex. In text mode a backslash,
        // 0x5C, becomes \'5C, so text can neither start a control word nor open or close a group.
        if (byte >= 32 && byte <= 127 && (!special || !TextMode))
            Out += char(byte);
        else
            AppendHexByte(Out, byte);
    }
}

// ---- fonts and colours -----------------------------------------------------------------------

namespace {

// One list shared by the whole process, created on first use. Empty optional means the default
// list applies; a set but empty vector counts as an override.
std::optional<std::vector<TRtfFontDesc>> &FontOverride()
{
    static std::optional<std::vector<TRtfFontDesc>> fonts;
    return fonts;
}

// The family class of a face by what its name and pitch tell.
int FamilyClassOf(const QString &Name)
{
    // Asks the font database, so it needs a running GUI application; RtfInstalledFonts() checks
    // for one before calling. Pitch is tested first and outranks what the name suggests.
    if (QFontDatabase::isFixedPitch(Name))
        return 3;
    static const QRegularExpression roman(u"serif|times|roman|georgia|cambria|garamond|book"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression swiss(u"sans|arial|helvet|verdana|tahoma|calibri|dejavu|liberation"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    // The swiss test comes before the roman one because names can match both: "MS Sans Serif"
    // contains "serif" but must get 2, not 1.
    if (Name.contains(u"sans"_s, Qt::CaseInsensitive) || swiss.match(Name).hasMatch())
        return 2;
    return roman.match(Name).hasMatch() ? 1 : 0;
}

} // namespace

std::vector<TRtfFontDesc> RtfInstalledFonts()
{
    if (FontOverride())
        return *FontOverride();
    // Arial goes first and is skipped in the loop below, whatever its case, so it appears once and
    // is there even without a GUI application.
    std::vector<TRtfFontDesc> fonts{{u"Arial"_s, 2}};
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        for (const QString &family : QFontDatabase::families())
            if (family.compare(u"Arial"_s, Qt::CaseInsensitive) != 0)
                fonts.push_back({family, FamilyClassOf(family)});
    return fonts;
}

void SetRtfInstalledFonts(std::optional<std::vector<TRtfFontDesc>> Fonts)
{
    FontOverride() = std::move(Fonts);
}

QString TRtfFontTable::NormalizedName(const QString &Name)
{
    // Lowers everything, then raises the first letter of each word: "TIMES new roman" gives "Times
    // New Roman". A hyphen is no separator, so "PT-SANS" gives "Pt-sans".
    QString result = Name.toLower();
    bool start = true;
    for (QChar &ch : result) {
        if (start)
            ch = ch.toUpper();
        start = QStringView(u"\t\n\r !,.;?").contains(ch);
    }
    return result;
}

int TRtfFontTable::AddFont(const QString &Name)
{
    // The table is searched under the normalized name, so spellings that differ in case or outer
    // blanks share one number. Entries are only appended, which keeps numbers already handed out
    // valid.
    const QString normal = NormalizedName(Name.trimmed());
    for (int i = 0; i < Count(); ++i)
        if (m_Fonts[std::size_t(i)].Name == normal)
            return i;
    for (const TRtfFontDesc &font : m_AllFonts) {
        if (font.Name.compare(Name.trimmed(), Qt::CaseInsensitive) == 0) {
            m_Fonts.push_back({normal, font.Family});
            return Count() - 1;
        }
    }
    // The same answer as for the first font, so a caller cannot tell from 0 alone that the name
    // was refused.
    return 0;
}

QString TRtfFontTable::FontName(int Index) const
{
    return Index >= 0 && Index < Count() ? m_Fonts[std::size_t(Index)].Name : u"???"_s;
}

void TRtfFontTable::Write(QByteArray &Out) const
{
    // Indexed by the family class, so the order must match the classes 0 to 5. The clamp below
    // keeps a class outside that range within the array.
    static const char *const families[] = {"\\fnil", "\\froman", "\\fswiss", "\\fmodern", "\\fscript", "\\fdecor"};
    Out += "{\\fonttbl";
    for (int i = 0; i < Count(); ++i) {
        const TRtfFontDesc &font = m_Fonts[std::size_t(i)];
        Out += "{\\f" + QByteArray::number(i) + families[std::clamp(font.Family, 0, 5)] + "\\fcharset204 ";
        WriteRtfString(Out, font.Name, true);
        Out += ";}";
        Out += kCrLf;
    }
    Out += "}";
    Out += kCrLf;
}

int TRtfColorTable::AddColor(qint32 Color)
{
    if (Color == 0)
        return 0;
    const auto at = std::find(m_Colors.begin(), m_Colors.end(), Color);
    // Numbers start at 1 because 0 is automatic: the first stored colour is entry 0 but number 1.
    if (at != m_Colors.end())
        return int(at - m_Colors.begin()) + 1;
    m_Colors.push_back(Color);
    return Count();
}

qint32 TRtfColorTable::Color(int Number) const
{
    return Number >= 1 && Number <= Count() ? m_Colors[std::size_t(Number - 1)] : 0;
}

void TRtfColorTable::Write(QByteArray &Out) const
{
    if (m_Colors.empty())
        return;
    // The lone semicolon is the empty entry for colour 0. It shifts the stored colours so that
    // their place in the file equals the number AddColor() returned.
    Out += "{\\colortbl ;";
    // Red is in the lowest byte, so 0x0000FF is written as \red255\green0\blue0. Bits above the
    // lowest 24 are dropped.
    for (const qint32 color : m_Colors)
        Out += "\\red" + QByteArray::number(color & 0xFF) + "\\green" + QByteArray::number((color >> 8) & 0xFF) +
               "\\blue" + QByteArray::number((color >> 16) & 0xFF) + ";";
    Out += "}";
    Out += kCrLf;
}

// ---- the node ------------------------------------------------------------------------------

TRtfObject::~TRtfObject()
{
    // The children a caller still holds live on without an owner.
    ReleaseChildren();
}

TRtfExport *TRtfObject::Manager() const
{
    // Climbs one owner at a time; the export's override returns itself and ends the climb. A
    // detached node gets null, which callers must check.
    return m_pOwner ? m_pOwner->Manager() : nullptr;
}

TRtfDocument *TRtfObject::Document() const
{
    // Starts at the owner, so a document does not find itself.
    for (TRtfObject *node = m_pOwner; node; node = node->m_pOwner)
        if (node->m_Type == rptDocument)
            return static_cast<TRtfDocument *>(node);
    return nullptr;
}

int TRtfObject::PaperW() const
{
    // A4 portrait in twips is the answer when no owner overrides this; a document does so to
    // follow its orientation.
    return m_pOwner ? m_pOwner->PaperW() : 11906;
}

int TRtfObject::PaperH() const
{
    return m_pOwner ? m_pOwner->PaperH() : 16838;
}

TRTFUnits TRtfObject::Units() const
{
    const TRtfExport *root = Manager();
    return root ? root->UnitsOwn() : ruCentimeters;
}

int TRtfObject::ToTwips(double Value) const
{
    double twips = Value;
    // One centimetre is about 566.93 twips, so 2.5 cm is stored as 1417. Converting back gives
    // about 2.4994, so a value read from a property may differ slightly from the one set.
    if (Units() == ruCentimeters)
        twips = Value * 144000 / 254;
    else if (Units() == ruInches)
        twips = Value * 1440;
    // Catches NaN and infinities before the clamp, which would let NaN through to the integer
    // rounding.
    if (!std::isfinite(twips))
        return 0;
    // Far outside any page: held at the integer range, never wrapped.
    return RoundHalfEven(std::clamp(twips, -2.0e9, 2.0e9));
}

double TRtfObject::FromTwips(int Twips) const
{
    if (Units() == ruCentimeters)
        return Twips * 254.0 / 144000;
    if (Units() == ruInches)
        return Twips / 1440.0;
    return Twips;
}

bool TRtfObject::CanPrintColors() const
{
    const TRtfExport *root = Manager();
    return root && root->ColorPrinter();
}

QString TRtfObject::FontNameAt(int Index) const
{
    TRtfExport *root = Manager();
    return root ? root->Fonts().FontName(Index) : u"???"_s;
}

int TRtfObject::AddFont(const QString &Name)
{
    TRtfExport *root = Manager();
    return root ? root->Fonts().AddFont(Name) : m_nFontNo;
}

qint32 TRtfObject::ColorAt(int Number) const
{
    TRtfExport *root = Manager();
    return root ? root->Colors().Color(Number) : 0;
}

int TRtfObject::AddColor(qint32 Color)
{
    TRtfExport *root = Manager();
    return root ? root->Colors().AddColor(Color) : m_nTextColorNo;
}

void TRtfObject::CopyAttributesFrom(const TRtfObject &Source)
{
    CopyTextAttributesFrom(Source);
}

void TRtfObject::SaveToStream(QByteArray &Out)
{
    SaveChildren(Out);
}

void TRtfObject::SaveChildren(QByteArray &Out)
{
    for (TRtfObject *child : m_pList)
        child->SaveToStream(Out);
}

// ---- aligned nodes -------------------------------------------------------------------------

int TRtfAlignedObject::GetPageWidth() const
{
    const TRtfExport *root = Manager();
    // Summed in 64 bits so that extreme margins and indents cannot overflow before the result is
    // clamped. The fallback equals the export's initial margins: a portrait page without indents
    // leaves 11906 - 1701 - 851 = 9354 twips.
    const qint64 margins = root ? qint64(root->Margl()) + root->Margr() + root->Gutter() : 1701 + 851;
    return ClampedTwips(qint64(PaperW()) - margins - m_nLeftIndent - m_nRightIndent);
}

int TRtfAlignedObject::GetPageHeight() const
{
    const TRtfExport *root = Manager();
    return ClampedTwips(qint64(PaperH()) - (root ? qint64(root->Margt()) + root->Margb() : 2 * 1134));
}

void TRtfAlignedObject::CopyAttributesFrom(const TRtfObject &Source)
{
    TRtfObject::CopyAttributesFrom(Source);
    // The source may be a node without alignment, such as a run; then only the text attributes are
    // taken over.
    if (const auto *aligned = dynamic_cast<const TRtfAlignedObject *>(&Source))
        CopyAlignmentFrom(*aligned);
}

const char *TRtfAlignedObject::AlignmentWord() const
{
    switch (m_eHorzAlignment) {
    case rhaRight: return "\\qr ";
    case rhaJustified: return "\\qj ";
    case rhaCentered: return "\\qc ";
    default: return "\\ql ";
    }
}

// ---- runs ----------------------------------------------------------------------------------

namespace {

QString WithNbsp(const QString &Value)
{
    QString text = Value;
    // Character 0x13 is the 19 that WriteRtfString() turns into \~, so "5&nbsp;km" is saved as
    // 5\~km. The two places must agree on this code.
    return text.replace(u"&nbsp;"_s, QString(QChar(0x13)), Qt::CaseInsensitive);
}

const char *OnOff(bool On, const char *OnWord, const char *OffWord)
{
    return On ? OnWord : OffWord;
}

} // namespace

void TRtfText::SetText(const QString &Value)
{
    m_Text = WithNbsp(Value);
}

void TRtfText::AppendText(const QString &Value)
{
    // Each piece is converted on its own, so an "&nbsp;" split between two calls stays as literal
    // text.
    m_Text += WithNbsp(Value);
}

void TRtfText::SaveToStream(QByteArray &Out)
{
    const TRtfObject *para = Owner();
    // A run without an owner has no paragraph to compare with, and a run in a cell is not written
    // as a difference, so both state their attributes in full.
    if (!para || m_bInTbl) {
        SaveInCell(Out);
        return;
    }
    if (m_nFontNo != para->FontNo())
        AppendRtfWord(Out, "\\f", m_nFontNo);
    // RTF counts font sizes in half-points, so size 8 is written as \fs16.
    if (m_nFontSize != para->FontSize())
        AppendRtfWord(Out, "\\fs", m_nFontSize * 2);
    if (m_bBold != para->Bold())
        Out += OnOff(m_bBold, "\\b ", "\\b0 ");
    if (m_bItalic != para->Italic())
        Out += OnOff(m_bItalic, "\\i ", "\\i0 ");
    if (m_bUnderline != para->Underline())
        Out += OnOff(m_bUnderline, "\\ul ", "\\ul0 ");
    // Colour 0 writes no colour word, and neither does any colour while the export is not set to
    // colour printing.
    const bool colour = m_nTextColorNo != 0 && CanPrintColors();
    if (colour)
        AppendRtfWord(Out, "\\cf", m_nTextColorNo);
    WriteRtfString(Out, m_Text, true);
    // Puts the paragraph's attributes back, under the same conditions as above. The next run
    // writes only its differences from the paragraph, so a change left standing would leak into
    // it.
    if (m_nFontNo != para->FontNo())
        AppendRtfWord(Out, "\\f", para->FontNo());
    if (m_nFontSize != para->FontSize())
        AppendRtfWord(Out, "\\fs", para->FontSize() * 2);
    if (colour && m_nTextColorNo != para->ColorNo())
        AppendRtfWord(Out, "\\cf", para->ColorNo());
    if (m_bBold != para->Bold())
        Out += OnOff(para->Bold(), "\\b ", "\\b0 ");
    if (m_bItalic != para->Italic())
        Out += OnOff(para->Italic(), "\\i ", "\\i0 ");
    if (m_bUnderline != para->Underline())
        Out += OnOff(para->Underline(), "\\ul ", "\\ul0 ");
}

void TRtfText::SaveInCell(QByteArray &Out)
{
    AppendRtfWord(Out, "\\f", m_nFontNo);
    AppendRtfWord(Out, "\\fs", m_nFontSize * 2);
    Out += OnOff(m_bBold, "\\b ", "\\b0 ");
    Out += OnOff(m_bItalic, "\\i ", "\\i0 ");
    Out += OnOff(m_bUnderline, "\\ul ", "\\ul0 ");
    if (m_nTextColorNo != 0 && CanPrintColors())
        AppendRtfWord(Out, "\\cf", m_nTextColorNo);
    WriteRtfString(Out, m_Text, true);
}

// ---- paragraphs ----------------------------------------------------------------------------

TRtfText *TRtfParagraph::Run(int Index) const
{
    TRtfObject *child = Child(Index);
    return child && child->Kind() == rptText ? static_cast<TRtfText *>(child) : nullptr;
}

TRTFPtr<IRTFText> TRtfParagraph::GetTexts(qint32 Index)
{
    return TRTFPtr<IRTFText>(Run(Index));
}

void TRtfParagraph::SetTexts(qint32 Index, IRTFText *Value)
{
    if (auto *run = dynamic_cast<TRtfText *>(Value))
        ReplaceChild(Index, run);
}

TRTFPtr<IRTFText> TRtfParagraph::AddText()
{
    auto *run = new TRtfText;
    // Takes the caller's reference before the run joins the tree, so the run is held throughout
    // the steps below.
    TRTFPtr<IRTFText> result(run);
    AppendChild(run);
    // The new run is already last, so its predecessor is at Count() - 2. Formatting therefore
    // carries on from run to run, and only the first run takes the paragraph's.
    if (Count() > 1)
        run->CopyAttributesFrom(*Child(Count() - 2));
    else
        run->CopyAttributesFrom(*this);
    // Decides how the run saves itself: in a cell it goes through SaveInCell().
    run->SetInTbl(m_Type == rptCell);
    return result;
}

void TRtfParagraph::AddTab()
{
    if (TRtfText *run = Run(Count() - 1))
        run->AddTab();
}

void TRtfParagraph::AddTabs(qint32 Count)
{
    // The parameter hides the method of the same name, hence the explicit this.
    if (TRtfText *run = Run(this->Count() - 1))
        run->AddTabs(Count);
}

void TRtfParagraph::AddLineBreak()
{
    if (TRtfText *run = Run(Count() - 1))
        run->AddLineBreak();
}

qint32 TRtfParagraph::GetTextCount()
{
    return Count();
}

TRTFPtr<IRTFDocument> TRtfParagraph::GetDocument()
{
    return TRTFPtr<IRTFDocument>(Document());
}

// Not a pure test: on success it also changes the paragraph's font. "Таблица 12" and "Таблица12"
// qualify, while "Таблица" alone and "Таблица 12a" do not. Cells are ruled out by their type.
bool TRtfParagraph::IsTableNumCaption()
{
    if (m_Type != rptParagraph || Count() == 0)
        return false;
    QString text;
    for (int i = 0; i < Count(); ++i)
        if (TRtfText *run = Run(i))
            text += run->GetText();
    text = text.trimmed();
    static const QString word = u"Таблица"_s;
    if (!text.startsWith(word))
        return false;
    const QString rest = text.mid(word.size()).trimmed();
    // The explicit emptiness check is needed because all_of is true for an empty range. Only the
    // digits 0 to 9 count.
    if (rest.isEmpty() || !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    if (TRtfText *last = Run(Count() - 1))
        m_nFontNo = last->FontNo();
    return true;
}

void TRtfParagraph::CopyAttributesFrom(const TRtfObject &Source)
{
    TRtfAlignedObject::CopyAttributesFrom(Source);
    // The linked table is left out on purpose of the copy: a paragraph that takes over formatting
    // does not become that table's caption.
    if (const auto *para = dynamic_cast<const TRtfParagraph *>(&Source)) {
        m_nSpaceAfter = para->m_nSpaceAfter;
        m_nSpaceBefore = para->m_nSpaceBefore;
        m_bKeepWithNext = para->m_bKeepWithNext;
        m_bKeepTogether = para->m_bKeepTogether;
    }
}

void TRtfParagraph::WriteProps(QByteArray &Out) const
{
    // Resets paragraph and character formatting, so it must come first and the attributes after it
    // are stated in full. They are the baseline that TRtfText::SaveToStream() compares with and
    // returns to.
    Out += "\\pard\\plain ";
    Out += AlignmentWord();
    Out += "\\li" + QByteArray::number(m_nLeftIndent) + "\\ri" + QByteArray::number(m_nRightIndent) + "\\fi" +
           QByteArray::number(m_nFirstLineIndent) + "\\faauto ";
    if (m_bKeepTogether)
        Out += "\\keep ";
    if (m_bKeepWithNext)
        Out += "\\keepn ";
    AppendRtfWord(Out, "\\f", m_nFontNo);
    Out += OnOff(m_bBold, "\\b ", "\\b0 ");
    Out += OnOff(m_bItalic, "\\i ", "\\i0 ");
    Out += OnOff(m_bUnderline, "\\ul ", "\\ul0 ");
    if (m_nSpaceBefore > 0)
        AppendRtfWord(Out, "\\sb", m_nSpaceBefore);
    if (m_nSpaceAfter > 0)
        AppendRtfWord(Out, "\\sa", m_nSpaceAfter);
    AppendRtfWord(Out, "\\fs", m_nFontSize * 2);
    Out += "\\cgrid ";
    if (m_nTextColorNo != 0 && CanPrintColors())
        AppendRtfWord(Out, "\\cf", m_nTextColorNo);
}

void TRtfParagraph::SaveToStream(QByteArray &Out)
{
    // A table's number caption is renewed from the table's place in the export.
    if (m_pLinkedTable && Count() > 0) {
        if (const TRtfExport *root = Manager()) {
            // The first run gets the whole caption and the others are emptied, so old text split
            // over several runs does not remain beside the new number. This changes the stored
            // runs, not just the output.
            for (int i = 0; i < Count(); ++i)
                if (TRtfText *run = Run(i))
                    run->SetText(i == 0 ? u"Таблица %1"_s.arg(root->TableNumber(m_pLinkedTable)) : QString());
        }
    }
    WriteProps(Out);
    Out += "{";
    SaveChildren(Out);
    Out += "\\par }";
    Out += kCrLf;
}

// ---- pictures ------------------------------------------------------------------------------

void TRtfPicture::SetPictureHandle(quintptr Handle, TRTFPictureType Kind)
{
    m_hHandle = Handle;
    // The kind later picks an extension from an array, so a value out of range must not be stored.
    // A null handle also means no picture, whatever kind was passed.
    m_eKind = (Handle == 0 || Kind < rptNone || Kind > rptPng) ? rptNone : Kind;
}

double TRtfPicture::GetCrop(qint32 Sides)
{
    // Each of the four low bits of Sides selects one entry. With Sides 5, entries 0 and 2 are
    // compared: 100 and 100 give that crop, 100 and 200 give -1, and so does a mask selecting
    // nothing.
    std::optional<int> common;
    for (int side = 0; side < 4; ++side) {
        if (!(Sides & (1 << side)))
            continue;
        if (common && *common != m_nCrop[side])
            return -1;
        common = m_nCrop[side];
    }
    return common ? FromTwips(*common) : -1;
}

void TRtfPicture::SetCrop(qint32 Sides, double Value)
{
    // Negative crops are stored as 0, which keeps -1 free as GetCrop()'s answer for "no common
    // value".
    const int twips = qMax(ToTwips(Value), 0);
    for (int side = 0; side < 4; ++side)
        if (Sides & (1 << side))
            m_nCrop[side] = twips;
}

void TRtfPicture::SetSaveType(TPictureSaveType Value)
{
    if (Value == pstEMBED || Value == pstLINK)
        m_eSaveType = Value;
}

TRTFPtr<IRTFDocument> TRtfPicture::GetDocument()
{
    return TRTFPtr<IRTFDocument>(Document());
}

QString TRtfPicture::FileName() const
{
    // Indexed by the picture kind, so the order must follow the values of TRTFPictureType.
    static const char *const extensions[] = {"", ".bmp", ".ico", ".emf", ".jpg", ".png"};
    if (m_eKind == rptNone)
        return {};
    return u"image"_s + QString::number(m_nPictureNo) + QLatin1StringView(extensions[m_eKind]);
}

QString TRtfPicture::GetPicturePath()
{
    // Once made, the path is kept and no longer follows the target or the kind. Set the picture's
    // kind and number before the first call, since FileName() builds on both.
    if (!m_strPicturePath.isEmpty())
        return m_strPicturePath;
    // The pictures are linked files beside the document, so the target must
    // be known first.
    const TRtfExport *root = Manager();
    const QString folder = root ? root->PictureFolder() : QString();
    // Throws before anything is stored, so a later call tries again.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw ERtfError(u"Невозможно создать каталог \"%1\""_s.arg(QDir::toNativeSeparators(folder)));
    m_strPicturePath = folder + u'/' + FileName();
    return m_strPicturePath;
}

void TRtfPicture::CopyAttributesFrom(const TRtfObject &Source)
{
    TRtfAlignedObject::CopyAttributesFrom(Source);
    // Takes over layout only; the image, its number, scale, crop and path stay the picture's own.
    if (const auto *picture = dynamic_cast<const TRtfPicture *>(&Source)) {
        m_nSpaceAfter = picture->m_nSpaceAfter;
        m_nSpaceBefore = picture->m_nSpaceBefore;
        m_bKeepWithNext = picture->m_bKeepWithNext;
    }
}

void TRtfPicture::SaveToStream(QByteArray &Out)
{
    Out += "\\pard \\plain ";
    Out += kCrLf;
    Out += AlignmentWord();
    Out += kCrLf;
    AppendRtfWord(Out, "\\li", m_nLeftIndent);
    AppendRtfWord(Out, "\\ri", m_nRightIndent);
    AppendRtfWord(Out, "\\fi", m_nFirstLineIndent);
    if (m_bKeepWithNext) {
        Out += "\\keepn ";
        Out += kCrLf;
    }
    Out += "\\itap0 ";
    if (m_nSpaceBefore > 0)
        AppendRtfWord(Out, "\\sb", m_nSpaceBefore);
    if (m_nSpaceAfter > 0)
        AppendRtfWord(Out, "\\sa", m_nSpaceAfter);
    // The link: the picture folder's name and the file, relative to the document.
    QString link = FileName();
    const TRtfExport *root = Manager();
    // A path already made wins over the current folder, so the link names the folder that
    // GetPicturePath() returned even if the target has changed since.
    const QString path = !m_strPicturePath.isEmpty() ? QFileInfo(m_strPicturePath).path()
                         : root                      ? root->PictureFolder()
                                                     : QString();
    // Keeps only the last folder name: for a path in /out/report the link becomes
    // report//image3.png, so document and folder can be moved together.
    const QString folder = QFileInfo(path).fileName().trimmed();
    if (!folder.isEmpty())
        link = folder + u"//"_s + link;
    Out += "{\\qc\\field\\fldedit{\\*\\fldinst { INCLUDEPICTURE \"";
    WriteRtfString(Out, link, true);
    // The doubled backslashes reach the file as \\, which RTF reads as one literal backslash,
    // giving the field its \* and \d switches. The three braces close the groups opened before the
    // link.
    Out += "\" \\\\* MERGEFORMAT \\\\d }}}";
    Out += kCrLf;
    Out += "{\\par}";
    Out += kCrLf;
}
