/*
 * Supplies chart series with values, names and lookup ranges, and holds the list and images that
 * go with them. A value request goes through GetData, where an installed handler takes over
 * completely; otherwise GetItemData reads the item and scales the amount. The range and lookup
 * methods follow the same pattern, with handlers ahead of the inherited answer. The image module
 * is one shared object with explicit creation and release, and has to exist before dmGraphImage
 * returns anything but null.
 */
#include "views/GraphicReflectors.h"

#include "core/AppConfig.h"
#include "views/ViewColors.h"

#include <QPainter>
#include <QtEndian>

#include <cmath>
#include <cstring>

TGraphicReflector::TGraphicReflector(TKvorItem *AItem, TPrimaryForm *AForm) : TReflector(AItem, AForm)
{
    FRemember = true;
    FSelectionIndex = 0;
    FTag = 0;
}

TGraphicReflector::TGraphicReflector(TKvorItem *AItem, TPrimaryForm *AForm, const QString &AnAlias)
    : TGraphicReflector(AItem, AForm)
{
    SetAlias(AnAlias);
}

void TGraphicReflector::SetMinRecommendValue(Currency Value)
{
    if (Value != FMinRecommendValue)
        FMinRecommendValue = Value;
}

void TGraphicReflector::SetMaxRecommendValue(Currency Value)
{
    if (Value != FMaxRecommendValue)
        FMaxRecommendValue = Value;
}

// Only the flag changes; the recommended value itself is kept, so it can be switched off and on
// again without being set anew.
void TGraphicReflector::SetMinValueUsed(bool Value)
{
    if (Value)
        FUsedRecommendValues.Include(urvMIN);
    else
        FUsedRecommendValues.Exclude(urvMIN);
}

void TGraphicReflector::SetMaxValueUsed(bool Value)
{
    if (Value)
        FUsedRecommendValues.Include(urvMAX);
    else
        FUsedRecommendValues.Exclude(urvMAX);
}

Currency TGraphicReflector::GetDisplayValue(int I)
{
    Currency value;
    // Goes through GetData, so a handler's value is also what gets displayed, taken from the
    // selected column.
    GetData(value, I, FSelectionIndex);
    return value;
}

void TGraphicReflector::AskParam(void *P)
{
    KVOR_ASSERT(P, "TGraphicReflector.AskParam");
    auto *bytes = static_cast<unsigned char *>(P);
    // The caller must fill in the leading size field first; it is checked before anything is
    // written. The three numbers go in as 16-bit little-endian values at offsets 8, 10 and 12, and
    // the other bytes are left alone.
    KVOR_ASSERT(qFromLittleEndian<quint32>(bytes) == kGraphicKeyRecordSize, "TGraphicReflector.AskParam");
    qToLittleEndian<qint16>(GetFamilyNo(), bytes + 8);
    qToLittleEndian<qint16>(GetGroupNo(), bytes + 10);
    qToLittleEndian<qint16>(GetIdentNo(), bytes + 12);
}

void TGraphicReflector::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (OnGetData) {
        // The handler's value is final: it is not scaled, and neither the column's type nor the
        // item is consulted here.
        OnGetData(this, I, J, AData);
        return;
    }
    GetItemData(AData, I, J);
}

void TGraphicReflector::GetItemData(Currency &AData, int I, int J)
{
    AData = Currency();
    const TTypeEcoData type = DataType(J);
    // Leaves before RequireItem, so an untyped column gives the default value even when no item is
    // attached.
    if (type == dtNone)
        return;
    RequireItem("TGraphicReflector.GetData")->GetData(AData, I, J);
    // Columns from kFirstUnscaledGraphColumn on are passed through as the item gave them.
    if (J < kFirstUnscaledGraphColumn)
        AData = ScaledMoney(AData, type);
}

QString TGraphicReflector::GetName()
{
    QString name = TReflector::GetName();
    TKvorItem *item = GetItem();
    if (!item || item->GetFamilyNo() <= 101)
        return name;
    quint32 flags = 0;
    // The order matters: flags is filled by GetInfo and tested only once the call has answered
    // 902. The suffix also needs averaging per period.
    if (item->GetInfo(TInfoDst(&flags), 902, 0, 0) == 902 && (flags & (1u << 27)) && GetPerPeriod() == fvAVERAGE)
        name += QStringLiteral(" (за год)");
    return name;
}

int TGraphicReflector::GetRange()
{
    if (OnGetRange) {
        // The handler starts from the inherited range and may leave it alone. The lookup handlers
        // below start from 0 instead, so one that assigns nothing yields 0.
        int value = TReflector::GetRange();
        OnGetRange(this, value);
        return value;
    }
    return TReflector::GetRange();
}

int TGraphicReflector::DoGetLookUpRange()
{
    // Zero in FRange means no range of its own.
    return FRange != 0 ? FRange : TReflector::DoGetLookUpRange();
}

int TGraphicReflector::DoGetLookUpStep()
{
    if (OnGetLookUpStep) {
        int value = 0;
        OnGetLookUpStep(this, value);
        return value;
    }
    return TReflector::DoGetLookUpStep();
}

int TGraphicReflector::DoGetLookUpStartIndex()
{
    if (OnGetLookUpStartIndex) {
        int value = 0;
        OnGetLookUpStartIndex(this, value);
        return value;
    }
    return TReflector::DoGetLookUpStartIndex();
}

int TGraphicReflector::DoGetLookUpStopIndex()
{
    if (OnGetLookUpStopIndex) {
        int value = 0;
        OnGetLookUpStopIndex(this, value);
        return value;
    }
    return TReflector::DoGetLookUpStopIndex();
}

// ---- TGraphicReflexList ------------------------------------------------------------------

TGraphicReflexList::~TGraphicReflexList() = default;

TGraphicReflector *TGraphicReflexList::Items(int Index) const
{
    return Index >= 0 && Index < Count() ? FList[size_t(Index)].get() : nullptr;
}

TGraphicReflector *TGraphicReflexList::AddGraphicReflector()
{
    // The new entry has neither item nor form yet. The list owns it, and the returned pointer
    // survives later additions because the vector holds pointers.
    FList.push_back(std::make_unique<TGraphicReflector>(nullptr, nullptr));
    return FList.back().get();
}

void TGraphicReflexList::SetState(TGraphicReflexListStates Mask, bool Enable)
{
    // Adds or removes just the states in Mask; the others keep their setting.
    FState = Enable ? FState + Mask : FState - Mask;
}

// ---- drawing helpers and images -----------------------------------------------------------

void DrawRaisedFrame(QPainter *Canvas, const QRect &Rect)
{
    if (!Canvas)
        return;
    const QPen saved = Canvas->pen();
    // Edges run to the rectangle's right and bottom coordinates, as the frame
    // of a cell whose right and bottom are exclusive.
    const int left = Rect.left();
    const int top = Rect.top();
    // Not QRect::right(), which is one less. A 10 by 5 rectangle at 0,0 gets its right edge at x
    // 10 and its bottom edge at y 5, so callers need a spare pixel there.
    const int right = Rect.left() + Rect.width();
    const int bottom = Rect.top() + Rect.height();
    Canvas->setPen(ColorToQColor(clBtnHighlight));
    Canvas->drawLine(left, bottom - 1, left, top);
    Canvas->drawLine(left, top, right, top);
    Canvas->setPen(ColorToQColor(clBtnShadow));
    // Starts one pixel below the top so the upper right corner keeps the highlight colour.
    Canvas->drawLine(right, top + 1, right, bottom);
    Canvas->drawLine(right, bottom, left, bottom);
    Canvas->setPen(saved);
}

TdmGraphImage::TdmGraphImage()
{
    // The marker of chart columns: three bars of a small bar chart.
    QPixmap marker(16, 16);
    // A new pixmap's contents are undefined until filled.
    marker.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the list.
        QPainter p(&marker);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 128));
        // All three bars end at y 14 (8 + 6, 4 + 10, 1 + 13), leaving a clear row above the base
        // line at 15.
        p.drawRect(2, 8, 3, 6);
        p.drawRect(7, 4, 3, 10);
        p.drawRect(12, 1, 3, 13);
        p.setPen(Qt::black);
        p.drawLine(0, 15, 15, 15);
    }
    FImages.push_back(marker);
    FStorageFile = GetConfigFileName(kSettingsIni);
}

namespace {
// Returns the owning pointer by reference so that creation and release act on the same object.
std::unique_ptr<TdmGraphImage> &GraphImageModule()
{
    static std::unique_ptr<TdmGraphImage> module;
    return module;
}
} // namespace

TdmGraphImage *dmGraphImage()
{
    return GraphImageModule().get();
}

// Call this once the Qt GUI application exists, since the constructor makes a pixmap. Repeated
// calls keep the present module.
void CreateGraphImageModule()
{
    if (!GraphImageModule())
        GraphImageModule() = std::make_unique<TdmGraphImage>();
}

// Pointers obtained earlier from dmGraphImage dangle after this; new calls get null until the
// module is created again.
void FreeGraphImageModule()
{
    GraphImageModule().reset();
}

// Strips leading numbering only: "1.2 - Cash 2" becomes "Cash 2". A name made up entirely of
// digits, dots, dashes and spaces gives an empty alias.
QString SeriesAlias(const QString &Name)
{
    qsizetype i = 0;
    while (i < Name.size()) {
        const QChar ch = Name[i];
        if (ch == u' ' || ch == u'-' || ch == u'.' || (ch >= u'0' && ch <= u'9'))
            ++i;
        else
            break;
    }
    return Name.mid(i).trimmed();
}
