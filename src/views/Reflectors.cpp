/*
 * Answers a grid window's questions about one row from the row's item, and paints the row's cells.
 * A value cell is read by GetData, which takes the item's figure and scales it, turned into text
 * by FormatData, and drawn by PaintValueText, which settles colour and fit; name cells go through
 * DrawNameCell instead. GetData, FormatData and DrawNameCell are virtual, so a derived row can
 * change one step and keep the rest. The constructor, SetItem and the destructor keep the row's
 * owner and its place in the item's chain in step.
 */
#include "views/Reflectors.h"

#include "core/DataPrecisions.h"
#include "core/PrivateMessages.h"
#include "views/ViewColors.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

// Right wins over centre when both bits are set, and vertical centring counts only for single-line
// text. The value format 0x26 becomes right, single-line and vertically centred; plain word break,
// 0x10, becomes left, top and wrapped.
int DrawFlagsToQt(quint16 Format)
{
    int flags = 0;
    if (Format & kDrawRight)
        flags |= Qt::AlignRight;
    else if (Format & kDrawCenter)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    if (Format & kDrawSingleLine) {
        flags |= Qt::TextSingleLine;
        flags |= (Format & kDrawVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (Format & kDrawWordBreak)
            flags |= Qt::TextWordWrap;
    }
    return flags;
}

TReflector::TReflector(TKvorItem *AItem, TPrimaryForm *AForm) : TReflectorLink(AItem), FForm(AForm)
{
    SetWindow(AForm);
    if (AItem)
        AItem->AttachReflector(this);
}

TReflector::TReflector(TKvorItem *AItem, TPrimaryForm *AForm, const QString &AnAlias) : TReflector(AItem, AForm)
{
    FAlias = AnAlias;
}

TReflector::~TReflector()
{
    // The window drops the row before the item forgets the reflector.
    if (FForm) {
        try {
            FForm->Perform(VmReflectorFreed, 0, reinterpret_cast<intptr_t>(this));
        } catch (...) {
            // A destructor raises nothing; the window only loses a stale row.
        }
    }
    if (TKvorItem *item = GetItem())
        item->DetachReflector(this);
    SetOwner(nullptr);
}

// The chain links forward only, so the walk starts at the root and trails one link behind. The
// head of the chain has no predecessor and gives null.
TReflector *TReflector::Prev() const
{
    auto *item = dynamic_cast<TKvorItem *>(Owner());
    if (!item)
        return nullptr;
    TReflectorLink *prev = nullptr;
    for (TReflectorLink *r = item->GetRootReflector(); r; r = r->Next()) {
        if (r == this)
            return dynamic_cast<TReflector *>(prev);
        prev = r;
    }
    return nullptr;
}

TKvorItem *TReflector::RequireItem(const char *Place)
{
    TKvorItem *item = GetItem();
    if (!(item))
        throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(QString::fromUtf8(Place)));
    return item;
}

TPrimaryForm *TReflector::RequireForm(const char *Place) const
{
    if (!(FForm))
        throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(QString::fromUtf8(Place)));
    return FForm;
}

TKvorItem *TReflector::GetItem()
{
    return dynamic_cast<TKvorItem *>(Owner());
}

void TReflector::SetItem(TKvorItem *Value)
{
    TKvorItem *current = GetItem();
    // Leaving early for the same item keeps the row's place in the chain, since attaching again
    // would put it at the head.
    if (Value == current)
        return;
    if (current)
        current->DetachReflector(this);
    SetOwner(nullptr);
    if (Value) {
        SetOwner(Value);
        Value->AttachReflector(this);
    }
}

QString TReflector::GetValueAsEditString(int I, int J)
{
    return FormatDataForEditor(GetValueAsCurrency(I, J), I, J);
}

TTypeEcoData TReflector::DataType(int J)
{
    TKvorItem *item = GetItem();
    return item ? item->GetDataType(J, 1) : dtNone;
}

TTypeEcoData TReflector::GetCellDataType(int J, int I)
{
    TKvorItem *item = GetItem();
    return item ? item->GetDataType(J, I) : dtNone;
}

void TReflector::PreparePaint(QPainter *Canvas, const QRect &, int I, int J, QString &, quint16 &)
{
    const TColor color = GetColors(I, J);
    if (color != 0 && Canvas)
        Canvas->setPen(ColorToQColor(color));
}

void TReflector::DrawNameCell(QPainter *Canvas, const QString &Text, quint16 Format, const QRect &Rect)
{
    TPrimaryForm *form = RequireForm("TReflector.DrawNameCell");
    KVOR_ASSERT(Canvas, "TReflector.DrawNameCell");
    const int u = QFontMetrics(Canvas->font()).horizontalAdvance(QLatin1Char('H'));
    QRect r = Rect;
    if (!form->Expandable()) {
        const int level = GetLevel();
        // Without expandable rows the level shows as an indent of one H per level, stopped at the
        // right edge. With an H of 8 pixels and a level of 3, a cell from 0 to 19 moves its left
        // edge to 8, 16 and then 19.
        for (int i = 0; i < level && r.left() < r.right(); ++i)
            r.setLeft(std::min(r.left() + u, r.right()));
    }
    if (FNameWidthLimit > 0) {
        // A wrapped name is centred by hand, because DrawFlagsToQt aligns multi-line text to the
        // top. FHeight must come from an earlier CalcHeight: in a cell 40 high, a text of 26
        // starts 7 lower.
        r.setTop(r.top() + (r.height() - FHeight) / 2);
        Format = kDrawWordBreak;
    }
    DrawCellText(Canvas, Text, Format, r);
}

QString FitValueText(const QFontMetrics &Metrics, const QString &Text, int Width)
{
    if (Metrics.horizontalAdvance(Text) <= Width)
        return Text;
    // The floor of 1 keeps the division defined for a font without width, and the one below shows
    // at least one mark in a very narrow cell. A width of 50 with marks of 8 gives six.
    const int mark = std::max(1, Metrics.horizontalAdvance(QLatin1Char('#')));
    return QString(std::max(1, Width / mark), QLatin1Char('#'));
}

int TReflector::DrawCellText(QPainter *Canvas, const QString &Text, quint16 Format, const QRect &Rect)
{
    if (!Canvas)
        return 0;
    QRect bounds;
    Canvas->drawText(Rect, DrawFlagsToQt(Format), Text, &bounds);
    return bounds.height();
}

bool TReflector::GetCanEdit(int I, int J)
{
    // GetNoEdit is true unless a derived row overrides it, so a plain reflector refuses editing
    // here.
    if (GetNoEdit())
        return false;
    TKvorItem *item = GetItem();
    // J is the window's sub-column; the row answers for the data kind it
    // shows. A sub-column that shows no data kind of the row takes nothing.
    const int kind = ConvertIndex(J);
    return item && kind >= 0 && item->GetCanEdit(I, kind);
}

int TReflector::GetLevel()
{
    return RequireItem("TReflector.GetLevel")->GetLevel();
}

bool TReflector::GetExpanded()
{
    TKvorItem *item = GetItem();
    if (!item || !FForm)
        return false;
    return item->GetExpandedIn(FForm->ViewType());
}

void TReflector::SetExpanded(bool Value)
{
    TKvorItem *item = GetItem();
    if (item && FForm)
        item->SetExpandedIn(FForm->ViewType(), Value);
}

TColor TReflector::GetColors(int, int)
{
    TKvorItem *item = GetItem();
    return item ? item->GetTextColor() : 0;
}

void TReflector::CopyData(int J, int FromIndex, int ToIndex)
{
    // The item works by data kind, so the sub-column is converted first; ClearData and
    // CopyAnyColToAnyCol do the same.
    RequireItem("TReflector.CopyData")->CopyData(ConvertIndex(J), FromIndex, ToIndex);
}

void TReflector::ClearData(int J, int FromIndex, int ToIndex)
{
    RequireItem("TReflector.ClearData")->ClearData(ConvertIndex(J), FromIndex, ToIndex);
}

void TReflector::CopyAnyColToAnyCol(int JFrom, int JTo, int FromIndex, int ToIndex)
{
    RequireItem("TReflector.CopyAnyColToAnyCol")
        ->CopyAnyColToAnyCol(ConvertIndex(JFrom), ConvertIndex(JTo), FromIndex, ToIndex);
}

TTypeEcoData TReflector::FormatDataType(int J, int, TPaintMode)
{
    return DataType(J);
}

QString TReflector::FormatData(Currency C, int, int J)
{
    // The format is chosen for period 1 in normal mode, so an override of FormatDataType that
    // depends on period or mode does not see the cell's own.
    return KvorGetFormatStringByType(FormatDataType(J, 1, pmNormal), true, false, C);
}

QString TReflector::FormatDataForEditor(Currency C, int, int J)
{
    if (std::fabs(GetScaleValue()) >= 10)
        return KvorGetFormatStringByType(FormatDataType(J, 1, pmNormal), false, true, C);
    return C.ToString(2, DataPrecision().DecimalSeparator());
}

int TReflector::NameWidth(QPainter *Canvas)
{
    TPrimaryForm *form = RequireForm("TReflector.NameWidth");
    KVOR_ASSERT(Canvas, "TReflector.NameWidth");
    const QFontMetrics metrics(Canvas->font());
    int width = metrics.horizontalAdvance(GetName());
    if (!form->Expandable())
        width += metrics.horizontalAdvance(QLatin1Char('H')) * GetLevel();
    return width;
}

// Measures the wrapped name for the row height and leaves 0 when no width limit is set. The limit
// less the grid margins is narrowed by the level. With a limit of 200, margins of 4 and level 2,
// an H of 8 leaves 180; in an expandable window, level margins of 16 take 16 + 2 * 8 = 32 and
// leave 164.
void TReflector::CalcHeight(QPainter *Canvas)
{
    FHeight = 0;
    TPrimaryForm *form = RequireForm("TReflector.CalcHeight");
    KVOR_ASSERT(Canvas, "TReflector.CalcHeight");
    if (FNameWidthLimit <= 0)
        return;
    const QFontMetrics hMetrics(Canvas->font());
    const int u = hMetrics.horizontalAdvance(QLatin1Char('H'));
    int right = FNameWidthLimit - form->GridMargins();
    const int level = GetLevel();
    if (!form->Expandable()) {
        right -= u * level;
    } else if (level >= 0) {
        const int m = form->LevelMargins();
        right -= m + level * (m / 2);
    }
    const QFont saved = Canvas->font();
    // A bold name wraps sooner, so it is measured in bold; the canvas gets its former font back at
    // the end.
    if (GetNeedShowBold()) {
        QFont bold = saved;
        bold.setBold(true);
        Canvas->setFont(bold);
    }
    const QRect rect(0, 0, std::max(right, 1), hMetrics.height());
    FHeight = QFontMetrics(Canvas->font()).boundingRect(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, GetName()).height();
    Canvas->setFont(saved);
}

bool TReflector::CanBeExpanded()
{
    TKvorItem *item = GetItem();
    return item && item->CanBeExpanded();
}

bool TReflector::CanBeDeleted()
{
    TKvorItem *item = GetItem();
    return item && item->GetCanBeDeleted() && !item->GetHasChildren();
}

QString TReflector::GetName()
{
    if (!FAlias.isEmpty())
        return FAlias;
    TKvorItem *item = GetItem();
    return item ? item->GetName() : QString();
}

Currency TReflector::ScaledMoney(Currency Value, TTypeEcoData Type)
{
    return ScaleMoneyValue(Value, Type, GetScaleValue());
}

void TReflector::GetData(Currency &AData, int I, int J)
{
    // Cleared first, so a row without an item or data type reads as an empty amount. The item's
    // figure is scaled here by its type: money of 1500 at a display scale of 1000 comes out as
    // 1.5.
    AData = Currency();
    const TTypeEcoData type = DataType(J);
    if (type == dtNone)
        return;
    if (TKvorItem *item = GetItem())
        item->GetData(AData, I, J);
    AData = ScaledMoney(AData, type);
}

void TReflector::SetData(Currency, int, int J)
{
    Q_UNUSED(J);
    // SetValue and SetValueAsCurrency both end here, so a derived row that takes typed figures has
    // to override this method.
    DataNotImplemented("SetData");
}

void TReflector::GetDataEx(Currency &AData, int I, int Idx, void *, TPaintMode)
{
    GetData(AData, I, Idx);
}

void TReflector::GetDataEx(QString &SData, int I, int Idx, TPaintMode Mode)
{
    Currency value;
    GetDataEx(value, I, Idx, nullptr, Mode);
    SData = FormatData(value, I, Idx);
}

void TReflector::GetValue(void *AValue, int I, int J)
{
    // The untyped pointer is read as a Currency, which holds only when the value type says so. The
    // caller's variable must match GetValueType.
    if (GetValueType(J) != ovtCurrency)
        DataNotImplemented("GetValue");
    GetData(*static_cast<Currency *>(AValue), I, J);
}

void TReflector::SetValue(const void *AValue, int I, int J)
{
    if (GetValueType(J) != ovtCurrency)
        DataNotImplemented("SetValue");
    SetData(*static_cast<const Currency *>(AValue), I, J);
}

// Code 9 stores the item's owner, null without an item, and still returns the code; 198 and 199
// store the data kind of the sub-column and its data type.
quint16 TReflector::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 2:
    case 190:
        if (TKvorItem *item = GetItem())
            return item->GetInfo(Dst, Code, I, J);
        return 0;
    case 9: {
        TKvorItem *item = GetItem();
        Dst.Ref<TKvorObject *>("TReflector.GetInfo(9)") = item ? item->Owner() : nullptr;
        return Code;
    }
    case 198:
        Dst.StoreInteger(ConvertIndex(J), "TReflector.GetInfo(198)");
        return Code;
    case 199:
        Dst.Ref<TTypeEcoData>("TReflector.GetInfo(199)") = DataType(ConvertIndex(J));
        return Code;
    default:
        return TKvorObject::GetInfo(Dst, Code, I, J);
    }
}

void TReflector::PaintValueText(QPainter *Canvas, const QRect &Rect, int I, int J, QString Text)
{
    quint16 format = kValueCellFormat;
    // PreparePaint may change the pen, the text and the format, so it runs before highlighting and
    // fitting. The highlight is recognised by the brush, which the caller sets beforehand; its
    // text colour then replaces the row's own unless the row keeps it.
    PreparePaint(Canvas, Rect, I, J, Text, format);
    if (Canvas && Canvas->brush().color() == ColorToQColor(clHighlight) && !KeepsColorOnHighlight(I, J))
        Canvas->setPen(ColorToQColor(clHighlightText));
    if (Canvas && (format & kDrawSingleLine))
        Text = FitValueText(QFontMetrics(Canvas->font()), Text, Rect.width());
    DrawCellText(Canvas, Text, format, Rect);
}

void TReflector::Paint(QPainter *Canvas, const QRect &Rect, int I, int J)
{
    if (I < 0) {
        QString text = GetName();
        quint16 format = kNameCellFormat;
        PreparePaint(Canvas, Rect, I, J, text, format);
        DrawNameCell(Canvas, text, format, Rect);
        return;
    }
    Currency value;
    GetData(value, I, J);
    PaintValueText(Canvas, Rect, I, J, FormatData(value, I, J));
}

void TReflector::PaintEx(QPainter *Canvas, const QRect &Rect, int I, int J, TPaintMode Mode)
{
    if (I >= 0 && Mode != pmNormal) {
        // Past the look-up window the last period in it is shown: with a stop index of 11, period
        // 14 reads period 11.
        I = std::min(I, GetLookUpStopIndex());
        QString text;
        GetDataEx(text, I, J, Mode);
        PaintValueText(Canvas, Rect, I, J, text);
        return;
    }
    TKvorObject::PaintEx(Canvas, Rect, I, J, Mode);
}

void TReflector::Print(QPainter *Canvas, const QRect &Rect, int I, int)
{
    if (Canvas && I == 0)
        DrawCellText(Canvas, GetName(), kDrawWordBreak, Rect);
}

TObjValueType TReflector::GetValueType(int Idx)
{
    TKvorItem *item = GetItem();
    return item ? item->GetValueType(Idx) : ovtNone;
}

qint16 TReflector::DoGetFamilyNo()
{
    KVOR_ASSERT(Owner(), "TReflector.DoGetFamilyNo");
    // Family, group and ident numbers are the item's, so code that matches objects by them treats
    // the row as its item.
    return Owner()->GetFamilyNo();
}

qint16 TReflector::GetGroupNo()
{
    KVOR_ASSERT(Owner(), "TReflector.GetGroupNo");
    return Owner()->GetGroupNo();
}

qint16 TReflector::GetIdentNo()
{
    KVOR_ASSERT(Owner(), "TReflector.GetIdentNo");
    return Owner()->GetIdentNo();
}

Currency TReflector::GetValueAsCurrency(int I, int J)
{
    Currency value;
    if (GetValueType(J) == ovtCurrency)
        GetData(value, I, J);
    return value;
}

void TReflector::SetValueAsCurrency(int I, int J, Currency NewValue)
{
    if (GetValueType(J) == ovtCurrency)
        SetData(NewValue, I, J);
}

double TReflector::GetValueAsDouble(int I, int J)
{
    switch (GetValueType(J)) {
    case ovtCurrency:
        return GetValueAsCurrency(I, J).ToDouble();
    case ovtDouble: {
        double value = 0;
        GetValue(&value, I, J);
        return value;
    }
    case ovtInteger:
        return GetValueAsInteger(I, J);
    default:
        return 0;
    }
}

void TReflector::SetValueAsDouble(int I, int J, double NewValue)
{
    if (GetValueType(J) == ovtDouble)
        SetValue(&NewValue, I, J);
}

QString TReflector::GetValueAsString(int I, int J)
{
    return FormatData(GetValueAsCurrency(I, J), I, J);
}
