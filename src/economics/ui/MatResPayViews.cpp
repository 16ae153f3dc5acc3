/*
 * Shows two payment grids for material resources: the import customs payments of one supplier and
 * the excise balance of one material. In both, the update handler discards the old lines and
 * builds new ones over the same root item, each line differing in its caption and data kind, with
 * a total or closing balance as footer. The edit checks use that kind to decide which cells accept
 * input. In the excise window an accepted value passes through the line's reflector, which may
 * hand it to the supplier, and then triggers recalculation.
 */
#include "economics/ui/MatResPayViews.h"

#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"
#include "economics/CustomerItems.h"
#include "economics/MatResourceItems.h"
#include "economics/ui/CustomProductViews.h"
#include "views/CustomGridForms.h"
#include "views/QivDrawGrid.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QToolButton>

namespace {

// The excise window's edit check recognises the opening line by a kind above 10000, so this value
// has to stay above that limit.
constexpr int kOpeningExcise = 10019;

// Throws both for a missing reflector and for an item of another class, so callers can use the
// result without a null check.
TPlanMatResItem *MaterialOf(TReflector *R)
{
    auto *item = dynamic_cast<TPlanMatResItem *>(R ? R->Item() : nullptr);
    if (!item)
        throw EAssertionFailed(QStringLiteral("Assertion failure"));
    return item;
}

// The reflectors of the lines are made anew on every update.
void AddLines(TfmSumPay *Form, TKvorItem *Root, std::initializer_list<std::pair<const char *, int>> Lines)
{
    for (const auto &[caption, kind] : Lines)
        Form->AddReflector(new TPayReflector(Root, Form, QString::fromUtf8(caption), kind));
}

// The excise button's picture, a stamped letter, with its grey copy for
// the disabled button.
QIcon ExciseGlyph()
{
    // The frame is 13 wide from pixel 1, and its one-pixel outline therefore reaches pixel 14. The
    // 14 by 14 text rectangle covers the same area, which centres the letter in the frame.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(128, 0, 0), 1));
    painter.drawRect(1, 1, 13, 13);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("А"));
    // Painting has to be finished before the image is converted and copied for the two button
    // states.
    painter.end();
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(MakeDisabledGlyph(image)), QIcon::Disabled);
    return icon;
}

} // namespace

// With exactly one supplier the amount is stored on that supplier, because the material's excise
// then comes from a single source. With none or several, the base class handles the value.
void TPayExciseReflector::SetData(Currency AData, int I, int J)
{
    TPlanMatResItem *item = MaterialOf(this);
    if (item->SupplierCount() != 1) {
        TPayReflector::SetData(AData, I, J);
        return;
    }
    TKvorItem *supplier = item->Supplier(0);
    if (!supplier)
        throw EAssertionFailed(QStringLiteral("Assertion failure"));
    // The typed amount is in the window's money scale and is converted back before it is stored. J
    // is ignored here, since the target index is fixed at 20.
    supplier->SetData(UnscaleMoneyValue(AData, dtCost, GetScaleValue()), I, 20);
}

// ---- the customs payments of a supplier ------------------------------------------------------

TMatResCustomPayForm::TMatResCustomPayForm(TViewLink *AViewLink, quint16 AViewType)
    : TfmSumPay(AViewLink, AViewType, QStringLiteral(". Ввозные таможенные платежи"))
{
    setToolTip(QStringLiteral("Планируемые суммы импортных таможенных платежей по материальным ресурсам"));
}

void TMatResCustomPayForm::FormCreate()
{
    SetFamilyNo(21);
    TfmSumPay::FormCreate();
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

void TMatResCustomPayForm::UpdateItemList()
{
    // The view manager gives the root right after creating the window.
    if (!FRootSt) {
        ClearReflectors();
        return;
    }
    BeginUpdate();
    try {
        // The lines are rebuilt in full because the excise line exists only for a supplier with
        // excise.
        ClearReflectors();
        AddLines(this, FRootSt,
                 {{"Ввозные сборы за таможенное оформление", 23},
                  {"Ввозные таможенные пошлины", 22},
                  {"НДС, уплачиваемый органам таможенного оформления", 24}});
        auto *supplier = dynamic_cast<TCustomerItem *>(FRootSt.Get());
        if (supplier && supplier->GetHasExcise())
            AddLines(this, FRootSt, {{"Акцизы, уплачиваемые органам таможенного оформления", 25}});
        SetFooterReflector(new TSumPayReflector(FRootSt, this, QStringLiteral("Ввозные таможенные платежи, всего"), 21));
    } catch (...) {
        // BeginUpdate needs its EndUpdate on the error path too, otherwise the grid would stay in
        // its updating state.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TMatResCustomPayForm::SetRootItem(TKvorItem *Row)
{
    // The comparison has to come before the base call, which takes over the new root. Setting the
    // same root again then leaves the caption alone.
    const bool changed = Row != FRootSt;
    TfmSumPay::SetRootItem(Row);
    if (!changed)
        return;
    QString owner;
    GetRootItemName(owner);
    SetStoredCaption(owner + QStringLiteral(". Ввозные таможенные платежи"));
    UpdateCaption();
}

// The root is a supplier, so the name shown is that of its parent, the material. Without a root or
// a parent the name is empty.
void TMatResCustomPayForm::GetRootItemName(QString &S)
{
    S.clear();
    if (FRootSt && FRootSt->GetParent())
        S = FRootSt->GetParent()->GetName();
}

// Editing needs a writable window, a supplier root and the customs option. Kinds 22 and 23 are
// then open, 24, the value added tax, never is, and 25 also needs a supplier with excise.
void TMatResCustomPayForm::grItemsEditCell(TQivCustomGrid *, int, int ARow, bool &CanEdit)
{
    auto *supplier = dynamic_cast<TCustomerItem *>(FRootSt.Get());
    auto *r = dynamic_cast<TPayReflector *>(RowReflector(ARow));
    CanEdit = !IsReadOnly() && supplier && r && supplier->Options().Contains(pioCustoms);
    if (!CanEdit)
        return;
    if (r->IdxData() == 24)
        CanEdit = false;
    else if (r->IdxData() == 25)
        CanEdit = supplier->GetHasExcise();
}

// ---- the excise balance of a material row ----------------------------------------------------

TMatResExciseForm::TMatResExciseForm(TViewLink *AViewLink, quint16 AViewType)
    : TfmSumPay(AViewLink, AViewType, QStringLiteral("Материальные ресурсы. Акцизные платежи"))
{
    setToolTip(QStringLiteral("Планируемые суммы акцизных платежей по материальным ресурсам"));
    sbExcise = AddPanelButton(pnButtons, "sbExcise", QStringLiteral("А"), QStringLiteral("Акцизы по поставщикам"));
    sbExcise->setFixedSize(26, 26);
    sbExcise->setIcon(ExciseGlyph());
    sbExcise->setIconSize(QSize(16, 16));
    sbExcise->setProperty("NumGlyphs", 2);
    connect(sbExcise, &QToolButton::clicked, this, [this] { RunCommand([this] { sbExciseClick(); }); });
    // This window handles finished edits itself, because a change here has to be checked, stored
    // and followed by a recalculation over later periods.
    grItems->OnEditFinished = [this](TQivCustomGrid *S, int C, int R, const QString &V, bool Ok) {
        RunCommand([&] { EditFinished(S, C, R, V, Ok); });
    };
}

void TMatResExciseForm::FormCreate()
{
    SetFamilyNo(21);
    TfmSumPay::FormCreate();
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

void TMatResExciseForm::UpdateItemList()
{
    if (!FRootSt) {
        ClearReflectors();
        return;
    }
    KVOR_ASSERT(dynamic_cast<TCustomMatResItem *>(FRootSt.Get()), "TMatResExciseForm.UpdateItemList");
    BeginUpdate();
    try {
        ClearReflectors();
        SetFooterReflector(nullptr);
        grItems->SetFooterRowCount(1);
        // The lines run from the opening balance through the amounts paid to those written off and
        // sold, and the footer closes with the balance at the end of the period. The supplier line
        // alone uses the excise reflector, so that its input can reach the supplier.
        AddLines(this, FRootSt, {{"Сумма акцизов, приходящаяся на остаток ресурса на начало", kOpeningExcise}});
        AddReflector(new TPayExciseReflector(
            FRootSt, this, QStringLiteral("Сумма акцизов, уплаченная поставщикам при приобретении ресурса"), 20));
        AddLines(this, FRootSt,
                 {{"Сумма акцизов, уплаченная органам таможенного оформления", 25},
                  {"Сумма акцизов, приходящаяся на ресурс, списанный на производство", 13},
                  {"Сумма акцизов, приходящаяся на реализованный ресурс", 18}});
        SetFooterReflector(new TSumPayReflector(
            FRootSt, this, QStringLiteral("Сумма акцизов, приходящаяся на остаток ресурса на конец периода"), 19));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Recalculation runs to the end of the project's range rather than stopping at the edited period,
// as a balance carries over into the periods after it. Without a project it is 0.
int TMatResExciseForm::GetRecalcStopIndex(int)
{
    TKvorHostObject *project = Project();
    return project ? project->GetRange() : 0;
}

void TMatResExciseForm::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    CanEdit = false;
    auto *r = dynamic_cast<TPayReflector *>(RowReflector(ARow));
    TPlanMatResItem *item = MaterialOf(r);
    if (IsReadOnly())
        return;
    bool allowed = false;
    // The opening amount can be entered only up to column FixedCols, the first one after the fixed
    // columns, and only when the value at index 37 for period 0 is not zero. With two fixed
    // columns that is column 2, counting from 0.
    if (r->IdxData() > 10000) {
        Currency opening;
        item->GetData(opening, 0, 37);
        allowed = ACol <= grItems->FixedCols() && !opening.IsZero();
    } else {
        // Of the other lines only the excise paid to suppliers, kind 20, takes input.
        allowed = r->IdxData() == 20;
    }
    const TItemOptions options = item->Options();
    // Exactly one supplier is required because with several a typed total could not be assigned to
    // one of them. The material must also carry one of the two excise options.
    CanEdit = allowed && item->SupplierCount() == 1 &&
              (options.Contains(pioExcised) || options.Contains(pioExciseToCost));
}

void TMatResExciseForm::EditFinished(TQivCustomGrid *, int ACol, int ARow, const QString &Value, bool Ok)
{
    TReflector *r = RowReflector(ARow);
    if (!Ok || !r)
        return;
    Currency value;
    // Text that is no number, or a number the reflector does not accept, stores nothing and
    // returns the focus to the grid.
    if (TextToCurrency(value, Value) != 0 || !IsValidReflectorData(r, value)) {
        grItems->setFocus();
        return;
    }
    const int t = GetDateIndex(ACol);
    // Excise is paid, never refunded here: a minus is dropped.
    if (value.Raw() < 0)
        value = -value;
    Currency old;
    r->GetData(old, t, 0);
    // The comparison follows the sign change, so typing -120 over a stored 120 counts as no change
    // and starts no recalculation.
    if (old != value) {
        try {
            r->SetData(value, t, 0);
        } catch (const std::exception &) {
            ShowErrorFmt(QStringLiteral("Ошибка: некорректные данные - %s"), {Value});
            grItems->setFocus();
            // The old value is written back because the failed call may have stored part of the
            // new one.
            r->SetData(old, t, 0);
            return;
        }
        grItems->viewport()->update();
        // The change is announced only after the value is stored, so that the recalculation from
        // period t on reads the new amount.
        ItemChanged(r, t, GetRecalcStopIndex(t));
    }
    // Also reached when the value did not change, so editing continues at the grid's current
    // column in the same row.
    GoToEditCell(grItems->Col(), ARow);
}

void TMatResExciseForm::sbExciseClick()
{
    // The material itself is passed, not the selected line, so the button opens the same supplier
    // view from any row.
    ViewLink()->Perform(VmOpenZoomView, VkSupplierExcise, reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(FRootSt)));
}
