/*
 * Lets the user set paper orientation, margins, periods per page and exported sub-columns for the
 * current window's export. One modeless dialog serves the program: the installed services bind it
 * to a view manager and a view, and it reads the view's settings into its controls. Margins belong
 * to the shared export settings, everything else to the view. Edits stay in the dialog until Apply
 * writes them to both; OK also saves them to the settings. m_bUpdating marks changes made by code,
 * so that the control handlers do not take them for edits.
 */
#include "exchange/ui/TuneWordExportDlgs.h"

#include "core/AppConfig.h"
#include "core/ExportSettings.h"
#include "core/HelpContexts.h"
#include "core/IniFiles.h"
#include "core/KvorHostObjects.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/ViewParams.h"
#include "shell/ProjectManagers.h"
#include "views/PostedMessages.h"
#include "views/PrimaryForms.h"
#include "views/ReflexForms.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Sub-column masks are 32 bits wide.
constexpr int kMaskBits = 32;
// The pictures are drawn in a cell of this many pixels, centred in their box.
constexpr int kClipSize = 132;

// A box that draws a picture of the dialog's state.
class TPictureBox : public QWidget
{
public:
    using TPaint = std::function<void(QPainter &P, const QRect &Clip)>;
    TPictureBox(TPaint Paint, QWidget *Parent) : QWidget(Parent), FPaint(std::move(Paint))
    {
        // 132 pixels for the picture and 8 on each side for the frame area give a minimum of 148.
        setMinimumSize(kClipSize + 16, kClipSize + 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // A framed, shadowed area 8 pixels inside the box.
        const QRect area = rect().adjusted(8, 8, -8, -8);
        p.fillRect(area.translated(3, 3), palette().shadow());
        p.fillRect(area, palette().base());
        p.setPen(palette().dark().color());
        p.drawRect(area.adjusted(0, 0, -1, -1));
        // The rectangle is only handed to the paint function; the painter is not clipped to it, so
        // a picture has to keep within it by its own arithmetic.
        const QRect clip(area.center().x() - kClipSize / 2, area.center().y() - kClipSize / 2, kClipSize, kClipSize);
        FPaint(p, clip);
    }

private:
    TPaint FPaint;
};

// A " Образец " group at the right of a page, holding a picture.
QWidget *AddSample(QWidget *Page, QBoxLayout *Layout, TPictureBox::TPaint Paint)
{
    auto *sample = new QGroupBox(u" Образец "_s, Page);
    auto *sampleLayout = new QVBoxLayout(sample);
    auto *picture = new TPictureBox(std::move(Paint), sample);
    sampleLayout->addWidget(picture);
    Layout->addWidget(sample, 1);
    return picture;
}

// The page of the sample sheets in clip pixels.
QRect PageRect(bool Landscape, const QRect &Clip)
{
    // Built from corner points, which both belong to the page: lying it is 110 by 78 pixels,
    // upright 93 by 132, both close to the proportions of A4.
    const QRect page = Landscape ? QRect(QPoint(11, 29), QPoint(120, 106)) : QRect(QPoint(20, 0), QPoint(112, 131));
    return page.translated(Clip.topLeft());
}

void DrawPage(QPainter &P, const QRect &Page)
{
    P.fillRect(Page.translated(2, 2), Qt::darkGray);
    P.fillRect(Page, Qt::white);
    P.setPen(Qt::black);
    P.drawRect(Page);
}

// A margin of Value centimetres is this many picture pixels.
int MarginPixels(Currency Value)
{
    // Raw counts ten-thousandths, so a centimetre is 4 pixels: 2.5 cm is 25000 raw and gives 10.
    return int(qRound64(double(Value.Raw()) * 4 / 10000));
}

// A name shown shortened to its label's width; the whole name is kept for
// when the label grows.
constexpr const char *kWholeText = "wholeText";

void ShowShortened(QLabel *Label, const QString &Text)
{
    Label->setProperty(kWholeText, Text);
    Label->setToolTip(Text);
    // The floor of 40 pixels keeps some text when the label has hardly any width yet; resizeEvent
    // shortens again from the whole text.
    Label->setText(Label->fontMetrics().elidedText(Text, Qt::ElideRight, std::max(Label->width(), 40)));
}

QDoubleSpinBox *MarginSpin(QWidget *Parent)
{
    auto *spin = new QDoubleSpinBox(Parent);
    spin->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    spin->setDecimals(1);
    spin->setSingleStep(0.1);
    // The spin box limits and rounds what is set from code too: 6 is shown as 5.0.
    spin->setRange(0.0, 5.0);
    return spin;
}

QLabel *ReadOnlyPanel(QWidget *Parent)
{
    auto *panel = new QLabel(Parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setMinimumWidth(60);
    return panel;
}

Currency SpinValue(const QDoubleSpinBox *Spin)
{
    // Rounded, not cut, because tenths are inexact as doubles; 1.1 becomes exactly 11000 raw, so
    // CanApply can compare it with a stored margin for equality.
    return Currency::FromRaw(qRound64(Spin->value() * 10000));
}

// Sets a flag for the life of a scope and restores what it was.
class TUpdating
{
public:
    // Saving the old value makes nesting work: FillSubColNames runs inside the scope of
    // ReadViewExportInfo, and the end of the inner scope leaves the flag set for the outer one.
    explicit TUpdating(bool &Flag) : FFlag(Flag), FSaved(Flag) { FFlag = true; }
    ~TUpdating() { FFlag = FSaved; }
    TUpdating(const TUpdating &) = delete;
    TUpdating &operator=(const TUpdating &) = delete;

private:
    bool &FFlag;
    bool FSaved;
};

// A QPointer turns null when the dialog is deleted, also when its parent window deletes it, so the
// next request can make a new one.
QPointer<TTuneWordExportDlg> &TheDialog()
{
    static QPointer<TTuneWordExportDlg> dialog;
    return dialog;
}

} // namespace

TTuneWordExportDlg::TTuneWordExportDlg(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle(u"Экспорт таблицы в MS Office"_s);
    InitExportInfo(FInfo);
    // Comes before the steps below, because all of them reach into the controls it creates.
    BuildForm();
    pcMain->setCurrentIndex(0);
    FColsPerPeriod = 1;
    CopyMarginsToSpins();
    ShowPageSize();
    UpdateCurrentView();
}

TTuneWordExportDlg::~TTuneWordExportDlg() = default;

// ---- the form ------------------------------------------------------------------------------

void TTuneWordExportDlg::BuildForm()
{
    resize(460, 329);
    auto *layout = new QVBoxLayout(this);

    auto *top = new QGridLayout;
    const auto addName = [&](int Row, const QString &Caption) {
        top->addWidget(new QLabel(Caption, this), Row, 0);
        auto *label = new QLabel(this);
        // Ignoring the width hint keeps a long name from widening the dialog; the label takes the
        // column's width and the name is shortened to fit.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        top->addWidget(label, Row, 1);
        return label;
    };
    laEntName = addName(0, u"Предприятие:"_s);
    laPrjName = addName(1, u"Вариант:"_s);
    laViewName = addName(2, u"Окно:"_s);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    pcMain = new QTabWidget(this);
    tsPaper = BuildPaperPage();
    tsMargins = BuildMarginsPage();
    tsLayout = BuildLayoutPage();
    pcMain->addTab(tsPaper, u"Размер бумаги"_s);
    pcMain->addTab(tsMargins, u"Поля"_s);
    pcMain->addTab(tsLayout, u"Макет"_s);
    layout->addWidget(pcMain, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buOK = new QPushButton(u"OK"_s, this);
    buApply = new QPushButton(u"Применить"_s, this);
    buClose = new QPushButton(u"Закрыть"_s, this);
    buHelp = new QPushButton(u"&Помощь"_s, this);
    for (QPushButton *b : {buOK, buApply, buClose, buHelp})
        buttons->addWidget(b);
    buOK->setDefault(true);
    layout->addLayout(buttons);

    connect(buOK, &QPushButton::clicked, this, &TTuneWordExportDlg::OkClick);
    connect(buApply, &QPushButton::clicked, this, &TTuneWordExportDlg::Apply);
    // Closing only hides the dialog, so edits not applied stay in the controls. Clearing the
    // minimised and maximised states makes it come back at its normal size.
    connect(buClose, &QPushButton::clicked, this, [this] {
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        hide();
    });
    connect(buHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kTuneWordExportHelpContext); });
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { ShowHelpContext(kTuneWordExportHelpContext); });
}

QWidget *TTuneWordExportDlg::BuildPaperPage()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);

    auto *sizes = new QGridLayout;
    paPaperSize = ReadOnlyPanel(page);
    paPaperWidth = ReadOnlyPanel(page);
    paPaperHeight = ReadOnlyPanel(page);
    sizes->addWidget(new QLabel(u"Размер:"_s, page), 0, 0);
    sizes->addWidget(paPaperSize, 0, 1);
    sizes->addWidget(new QLabel(u"Ширина:"_s, page), 1, 0);
    sizes->addWidget(paPaperWidth, 1, 1);
    sizes->addWidget(new QLabel(u"Высота:"_s, page), 2, 0);
    sizes->addWidget(paPaperHeight, 2, 1);

    gbOrientation = new QGroupBox(u" &Ориентация "_s, page);
    auto *orientation = new QHBoxLayout(gbOrientation);
    pbOrientation = new TPictureBox(
        [this](QPainter &P, const QRect &Clip) {
            // A sheet with a letter on it, upright or lying.
            const QSize size = FLandscape ? QSize(44, 32) : QSize(32, 44);
            // Half the size is taken off the centre to get the top left corner: 22 and 16 pixels
            // for the lying sheet.
            const QRect sheet(Clip.center() - QPoint(size.width() / 2, size.height() / 2), size);
            DrawPage(P, sheet);
            QFont font = P.font();
            font.setPixelSize(20);
            font.setBold(true);
            P.setFont(font);
            P.drawText(sheet, Qt::AlignCenter, u"A"_s);
        },
        gbOrientation);
    auto *radios = new QVBoxLayout;
    rbPortrait = new QRadioButton(u"&книжная"_s, gbOrientation);
    rbLandscape = new QRadioButton(u"&альбомная"_s, gbOrientation);
    rbPortrait->setChecked(true);
    radios->addWidget(rbPortrait);
    radios->addWidget(rbLandscape);
    radios->addStretch(1);
    orientation->addWidget(pbOrientation);
    orientation->addLayout(radios);
    // A change of orientation makes both buttons send toggled, one off and one on; acting only on
    // the one switched on handles the change once.
    connect(rbPortrait, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            OrientationClicked(false);
    });
    connect(rbLandscape, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            OrientationClicked(true);
    });

    auto *left = new QVBoxLayout;
    left->addLayout(sizes);
    left->addWidget(gbOrientation);
    left->addStretch(1);
    layout->addLayout(left);

    pbSheet = AddSample(page, layout, [this](QPainter &P, const QRect &Clip) {
        const QRect sheet = PageRect(FLandscape, Clip);
        DrawPage(P, sheet);
        // Lines of text on the page.
        P.setPen(Qt::gray);
        for (int y = sheet.top() + 10; y < sheet.bottom() - 8; y += 6)
            P.drawLine(sheet.left() + 10, y, sheet.right() - 8, y);
    });
    return page;
}

QWidget *TTuneWordExportDlg::BuildMarginsPage()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    auto *spins = new QGridLayout;
    spinTop = MarginSpin(page);
    spinBottom = MarginSpin(page);
    spinLeft = MarginSpin(page);
    spinRight = MarginSpin(page);
    spinGutter = MarginSpin(page);
    const std::pair<const char16_t *, QDoubleSpinBox *> rows[] = {
        {u"Верхнее:", spinTop}, {u"Нижнее:", spinBottom}, {u"Левое:", spinLeft},
        {u"Правое:", spinRight}, {u"Переплёт:", spinGutter},
    };
    int row = 0;
    for (const auto &[caption, spin] : rows) {
        auto *label = new QLabel(QString::fromUtf16(caption), page);
        label->setBuddy(spin);
        spins->addWidget(label, row, 0);
        spins->addWidget(spin, row, 1);
        spins->addWidget(new QLabel(u"см"_s, page), row, 2);
        connect(spin, &QDoubleSpinBox::valueChanged, this, &TTuneWordExportDlg::MarginChanged);
        ++row;
    }
    spins->setRowStretch(row, 1);
    layout->addLayout(spins);

    pbMargins = AddSample(page, layout, [this](QPainter &P, const QRect &Clip) {
        const QRect sheet = PageRect(FLandscape, Clip);
        DrawPage(P, sheet);
        // The values come from the spin boxes, not from the settings, so the sample shows edits
        // not yet applied.
        const int gutter = MarginPixels(GutterValue());
        if (gutter > 0) {
            const QRect strip(sheet.left() + 1, sheet.top() + 1, gutter, sheet.height() - 1);
            P.fillRect(strip, QBrush(Qt::green, Qt::DiagCrossPattern));
        }
        P.setPen(QPen(Qt::red, 1, Qt::DotLine));
        const int left = sheet.left() + gutter + MarginPixels(LeftValue());
        const int right = sheet.right() - MarginPixels(RightValue());
        const int top = sheet.top() + MarginPixels(TopValue());
        const int bottom = sheet.bottom() - MarginPixels(BottomValue());
        P.drawLine(left, sheet.top(), left, sheet.bottom());
        P.drawLine(right, sheet.top(), right, sheet.bottom());
        P.drawLine(sheet.left(), top, sheet.right(), top);
        P.drawLine(sheet.left(), bottom, sheet.right(), bottom);
    });
    return page;
}

QWidget *TTuneWordExportDlg::BuildLayoutPage()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    auto *groups = new QVBoxLayout;

    auto *info = new QGroupBox(u" Характеристики таблицы "_s, page);
    auto *infoLayout = new QGridLayout(info);
    paRange = ReadOnlyPanel(info);
    paColsPerPeriod = ReadOnlyPanel(info);
    infoLayout->addWidget(new QLabel(u"Количество периодов в таблице:"_s, info), 0, 0);
    infoLayout->addWidget(paRange, 0, 1);
    infoLayout->addWidget(new QLabel(u"Количество колонок в периоде:"_s, info), 1, 0);
    infoLayout->addWidget(paColsPerPeriod, 1, 1);
    groups->addWidget(info);

    auto *settings = new QGroupBox(u" Настройки таблицы "_s, page);
    auto *settingsLayout = new QGridLayout(settings);
    edPeriodsPerPage = new QSpinBox(settings);
    // Holds until ReadViewExportInfo sets the upper limit to the number of periods in the table.
    edPeriodsPerPage->setRange(1, 1);
    edPeriodsPerPage->setValue(1);
    auto *periodsLabel = new QLabel(u"Количество периодов на странице:"_s, settings);
    periodsLabel->setBuddy(edPeriodsPerPage);
    settingsLayout->addWidget(periodsLabel, 0, 0);
    settingsLayout->addWidget(edPeriodsPerPage, 0, 1);
    groups->addWidget(settings);
    groups->addStretch(1);
    layout->addLayout(groups, 1);
    connect(edPeriodsPerPage, &QSpinBox::valueChanged, this, [this](int Value) {
        if (m_bUpdating)
            return;
        FPeriodsPerPage = Value;
        FViewDirty = true;
        UpdateButtons();
    });

    paSubColumns = new QWidget(page);
    auto *subLayout = new QVBoxLayout(paSubColumns);
    subLayout->setContentsMargins(0, 0, 0, 0);
    laSubColumns = new QLabel(u"Выберите колонки для экспорта"_s, paSubColumns);
    laSubColumns->setWordWrap(true);
    lbSubColNames = new QListWidget(paSubColumns);
    lbSubColNames->setWordWrap(true);
    lbSubColNames->setMaximumWidth(180);
    laSubColumns->setBuddy(lbSubColNames);
    subLayout->addWidget(laSubColumns);
    subLayout->addWidget(lbSubColNames, 1);
    layout->addWidget(paSubColumns);
    connect(lbSubColNames, &QListWidget::itemChanged, this, &TTuneWordExportDlg::SubColumnChanged);
    // Mouse events of a list arrive at its viewport, so the filter has to sit there and not on the
    // list itself.
    lbSubColNames->viewport()->installEventFilter(this);
    return page;
}

// ---- properties ----------------------------------------------------------------------------

void TTuneWordExportDlg::SetViewManager(TViewLink *Value)
{
    // Binding the same manager again leaves the controls and any edits in them untouched.
    if (Value == FViewMan)
        return;
    FViewMan = Value;
    FCurrentView = nullptr;
    UpdateCurrentViewManager();
}

void TTuneWordExportDlg::SetCurrentView(TPrimaryForm *Value)
{
    // After SetViewManager has taken a new manager's current view, a call with that same view ends
    // here and nothing is read twice.
    if (Value == FCurrentView)
        return;
    FCurrentView = Value;
    UpdateCurrentView();
}

void TTuneWordExportDlg::SetLandscape(bool Value)
{
    const bool changed = Value != FLandscape;
    FLandscape = Value;
    {
        // The flag stops the radio button's handler from calling this method again through
        // OrientationClicked.
        const TUpdating updating(m_bUpdating);
        (Value ? rbLandscape : rbPortrait)->setChecked(true);
    }
    if (changed)
        FViewDirty = true;
    ShowPageSize();
    UpdateButtons();
}

void TTuneWordExportDlg::SetPeriodsPerPage(int Value)
{
    FPeriodsPerPage = Value;
    const TUpdating updating(m_bUpdating);
    // setValue limits the number to the box's range, so the range has to be set for the current
    // table first.
    edPeriodsPerPage->setValue(Value);
}

Currency TTuneWordExportDlg::TopValue() const
{
    return SpinValue(spinTop);
}

Currency TTuneWordExportDlg::BottomValue() const
{
    return SpinValue(spinBottom);
}

Currency TTuneWordExportDlg::LeftValue() const
{
    return SpinValue(spinLeft);
}

Currency TTuneWordExportDlg::RightValue() const
{
    return SpinValue(spinRight);
}

Currency TTuneWordExportDlg::GutterValue() const
{
    return SpinValue(spinGutter);
}

// ---- reading the view ----------------------------------------------------------------------

void TTuneWordExportDlg::UpdateCurrentViewManager()
{
    // Without a manager or a project the names are emptied and the dialog goes to its state
    // without a view.
    TKvorHostObject *project = FViewMan ? FViewMan->Project() : nullptr;
    if (!project) {
        FCurrentView = nullptr;
        ShowShortened(laEntName, {});
        ShowShortened(laPrjName, {});
        UpdateCurrentView();
    } else {
        ShowShortened(laEntName, project->GetEntName());
        ShowShortened(laPrjName, project->GetPrjName());
        FCurrentView = FViewMan->GetCurrentView();
        UpdateCurrentView();
    }
    FViewDirty = false;
    UpdateButtons();
}

void TTuneWordExportDlg::UpdateCurrentView()
{
    TPrimaryForm *view = FCurrentView;
    if (view) {
        ShowShortened(laViewName, view->AliasCaption());
        for (QWidget *w : {pbOrientation, pbSheet, pbMargins})
            w->setVisible(true);
        // A view that cannot lie is shown as upright whatever its own setting says, and the
        // landscape button is closed to the user.
        rbLandscape->setEnabled(view->CanBeLandscape());
        SetLandscape(view->CanBeLandscape() && view->Landscape());
        SetPeriodsPerPage(FPeriodsPerPage);
    } else {
        ShowShortened(laViewName, {});
        for (QLabel *panel : {paPaperSize, paPaperWidth, paPaperHeight})
            panel->clear();
        for (QWidget *w : {pbOrientation, pbSheet, pbMargins})
            w->setVisible(false);
    }
    ReadViewExportInfo();
    // Cleared last, because SetLandscape above may have set it; values just read from the view are
    // no edits.
    FViewDirty = false;
    UpdateButtons();
}

void TTuneWordExportDlg::ReadViewExportInfo()
{
    // Resets what was read from the previous view first, so that both early returns below leave no
    // masks or grid number of another table behind.
    FGridNo = 0;
    auto *view = dynamic_cast<TReflexForm *>(FCurrentView.data());
    InitExportInfo(FInfo);
    FSubInvisibleIn = FSubInvisibleOut = 0;
    const int layoutTab = pcMain->indexOf(tsLayout);
    // Only a reflex form that is not graphic has a table to lay out. The cast also gives null when
    // there is no view at all.
    if (!view || view->IsGraphicView()) {
        // The page is changed before its tab goes, so the user lands on the paper page.
        if (pcMain->currentIndex() == layoutTab)
            pcMain->setCurrentWidget(tsPaper);
        pcMain->setTabVisible(layoutTab, false);
        SetSubColsSelection(false);
        return;
    }
    pcMain->setTabVisible(layoutTab, true);
    paRange->clear();
    paColsPerPeriod->clear();
    // The view fills FInfo through the address in LParam. Any result but 0 means there is nothing
    // to show, and the two panels stay empty.
    if (view->Perform(VmFillExportInfo, 0, reinterpret_cast<intptr_t>(&FInfo)) != 0)
        return;
    FInfo.Reserved = nullptr;
    FGridNo = FInfo.EIGridNo;
    {
        const TUpdating updating(m_bUpdating);
        if (FInfo.EIFlags & kExportFlagTurned) {
            // Periods are rows: pages hold every period, and sub-columns are not chosen.
            FRange = FInfo.EIPeriod;
            SetColsToRows(0);
            FColsPerPeriod = FInfo.EIStdCols;
            edPeriodsPerPage->setRange(1, std::max(1, FInfo.EIRange));
            edPeriodsPerPage->setEnabled(false);
            SetSubColsSelection(false);
        } else {
            FRange = FInfo.EIRange;
            FColsPerPeriod = FInfo.EIPeriod;
            SetColsToRows(FInfo.EIColsToRows);
            edPeriodsPerPage->setRange(1, std::max(1, FInfo.EIRange));
            edPeriodsPerPage->setEnabled(true);
            // The list appears only when the view can name the sub-columns, bit 2 of the flags is
            // clear and there are at least two entries to choose from: columns of a period, or
            // indicators set as rows.
            SetSubColsSelection(FInfo.EIOnGetSubNames && (FInfo.EIFlags & 2) == 0 &&
                                (FInfo.EIPeriod > 1 || FInfo.EIColsToRows >= 2));
            // The order matters: the names need the selection mode and the column counts set
            // above, and the mask can only be applied to items that already exist.
            FillSubColNames();
            SetSubInvisible(FInfo.EIStdInvisible);
        }
    }
    paRange->setText(QString::number(FRange));
    paColsPerPeriod->setText(QString::number(FColsPerPeriod));
    FFixedCols = FInfo.EIFixedCols;
    FPreCols = FInfo.EIPreCols;
    ShowShortened(laViewName, FInfo.EICaption.trimmed());
    // Comes after the fixed columns, the mode and the check marks are in place, because
    // PeriodsFromColumns divides by them.
    SetPeriodsPerPage(PeriodsFromColumns(view->ColumnsPerPage()));
}

void TTuneWordExportDlg::ShowPageSize()
{
    if (!FCurrentView)
        return;
    paPaperSize->setText(u" A4"_s);
    paPaperWidth->setText(FLandscape ? u"29,7 см"_s : u"21 см"_s);
    paPaperHeight->setText(FLandscape ? u"21 см"_s : u"29,7 см"_s);
    for (QWidget *w : {pbOrientation, pbSheet, pbMargins})
        w->update();
}

void TTuneWordExportDlg::SetSubColsSelection(bool Value)
{
    FSubColsSelection = Value;
    // The layout widens the two groups when the list is hidden.
    paSubColumns->setVisible(Value);
    if (!Value)
        lbSubColNames->clear();
}

void TTuneWordExportDlg::SetColsToRows(int Value)
{
    FColsToRows = Value;
    laSubColumns->setText(Value != 0 ? u"Выберите показатели для экспорта"_s : u"Выберите колонки для экспорта"_s);
}

void TTuneWordExportDlg::FillSubColNames()
{
    // Creating items and setting their check state sends itemChanged; without the flag
    // SubColumnChanged would take that for the user's choice.
    const TUpdating updating(m_bUpdating);
    lbSubColNames->clear();
    if (FSubColsSelection && FInfo.EIOnGetSubNames) {
        const QStringList names = FInfo.EIOnGetSubNames(nullptr);
        // With indicators set as rows the list names those, otherwise the columns of one period. A
        // missing name gives an entry with empty text, so item numbers still match the mask bits.
        const int n = FColsToRows > 0 ? FColsToRows : FColsPerPeriod;
        for (int i = 0; i < n; ++i) {
            auto *item = new QListWidgetItem(names.value(i), lbSubColNames);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }
}

void TTuneWordExportDlg::SetSubInvisible(quint32 Mask)
{
    // The first mask is what the view has, the second what the user makes of it; as long as they
    // are equal Apply sends no mask.
    FSubInvisibleIn = FSubInvisibleOut = Mask;
    const TUpdating updating(m_bUpdating);
    // A set bit means hidden: mask 5 unchecks items 0 and 2. Items from number 32 on have no bit
    // and keep their check mark.
    for (int i = 0; i < std::min(lbSubColNames->count(), kMaskBits); ++i)
        lbSubColNames->item(i)->setCheckState((Mask >> i) & 1u ? Qt::Unchecked : Qt::Checked);
    UpdateSubColumnEnabling();
}

int TTuneWordExportDlg::CheckedSubColCount() const
{
    // Without a list every column of the period counts. A single column gives 0, which both
    // callers turn into one column per period.
    if (!FSubColsSelection)
        return FColsPerPeriod >= 2 ? FColsPerPeriod : 0;
    int n = 0;
    for (int i = 0; i < lbSubColNames->count(); ++i)
        n += lbSubColNames->item(i)->checkState() != Qt::Unchecked;
    return n;
}

void TTuneWordExportDlg::UpdateSubColumnEnabling()
{
    // setFlags sends itemChanged as well, so without the flag this method would be called again
    // through SubColumnChanged.
    const TUpdating updating(m_bUpdating);
    const bool several = CheckedSubColCount() > 1;
    bool firstChecked = true;
    for (int i = 0; i < lbSubColNames->count(); ++i) {
        QListWidgetItem *item = lbSubColNames->item(i);
        // The last chosen sub-column stays: a table needs one.
        bool enabled = true;
        // With one item checked, that item is disabled so it cannot be unchecked, while the others
        // stay open. Checking a second one makes several true, and the first is enabled again.
        if (!several && item->checkState() != Qt::Unchecked && firstChecked) {
            enabled = false;
            firstChecked = false;
        }
        item->setFlags(enabled ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
    }
}

void TTuneWordExportDlg::SubColumnChanged(QListWidgetItem *Item)
{
    if (m_bUpdating)
        return;
    UpdateSubColumnEnabling();
    const int i = lbSubColNames->row(Item);
    // A shift by 32 or more is undefined for the 32-bit mask, so later items leave it alone.
    // Unchecking item 3 sets the bit of value 8, checking it again clears it.
    if (i >= 0 && i < kMaskBits) {
        if (Item->checkState() != Qt::Unchecked)
            FSubInvisibleOut &= ~(1u << i);
        else
            FSubInvisibleOut |= 1u << i;
    }
    FViewDirty = FSubInvisibleOut != FSubInvisibleIn;
    UpdateButtons();
}

void TTuneWordExportDlg::ToggleSubColumn(QListWidgetItem *Item)
{
    // The disabled item is the last one chosen and must stay. The change of state sends
    // itemChanged, and SubColumnChanged updates the mask and the buttons.
    if (Item && (Item->flags() & Qt::ItemIsEnabled))
        Item->setCheckState(Item->checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
}

bool TTuneWordExportDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    // A double click on a sub-column's name toggles it, as a click on its box does.
    if (Watched == lbSubColNames->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(Event);
        QListWidgetItem *item = lbSubColNames->itemAt(mouse->position().toPoint());
        // The width of the check box with some room around it. A double click there is left to the
        // list, which handles its own box; with a 13-pixel box only clicks more than 21 pixels
        // from the item's left edge toggle here.
        const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8;
        if (mouse->button() == Qt::LeftButton && item && lbSubColNames->hasFocus() &&
            mouse->position().x() - lbSubColNames->visualItemRect(item).left() > box) {
            ToggleSubColumn(item);
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// ---- columns per page ----------------------------------------------------------------------

int TTuneWordExportDlg::ComputeColumnsPerPage() const
{
    // With indicators as rows a period takes one column, otherwise as many as are checked. Three
    // checked columns, 2 periods and 1 fixed column give 3 * 2 + 1 = 7.
    int k = FColsToRows != 0 ? 1 : CheckedSubColCount();
    if (k <= 0)
        k = 1;
    return k * FPeriodsPerPage + FFixedCols;
}

int TTuneWordExportDlg::PeriodsFromColumns(int Columns) const
{
    // The reverse of ComputeColumnsPerPage: 7 columns with 1 fixed and 3 per period give 2
    // periods. The division drops an unfinished period, so 8 columns give 2 as well, and the
    // result is at least 1.
    const int k = FColsToRows != 0 ? 1 : CheckedSubColCount();
    const int perPeriod = k > 0 ? k : std::max(FColsPerPeriod, 1);
    return std::max((Columns - FFixedCols) / perPeriod, 1);
}

// ---- editing -------------------------------------------------------------------------------

void TTuneWordExportDlg::CopyMarginsToSpins()
{
    const TExportSettings &settings = ExportSettings();
    // The flag keeps MarginChanged from marking margins that were merely loaded as edited.
    const TUpdating updating(m_bUpdating);
    spinTop->setValue(settings.WordTopMargin.ToDouble());
    spinBottom->setValue(settings.WordBottomMargin.ToDouble());
    spinLeft->setValue(settings.WordLeftMargin.ToDouble());
    spinRight->setValue(settings.WordRightMargin.ToDouble());
    spinGutter->setValue(settings.WordGutter.ToDouble());
    pbMargins->update();
}

void TTuneWordExportDlg::MarginChanged()
{
    // Stands before the test of the flag, so the sample also follows margins set by code.
    pbMargins->update();
    if (m_bUpdating)
        return;
    FDirty = true;
    UpdateButtons();
}

void TTuneWordExportDlg::OrientationClicked(bool Landscape)
{
    if (!m_bUpdating)
        SetLandscape(Landscape);
}

bool TTuneWordExportDlg::CanApply() const
{
    // Without a view Apply is closed; edited margins can then still be stored with OK, which also
    // looks at FDirty.
    TPrimaryForm *view = FCurrentView;
    if (!view)
        return false;
    const TExportSettings &settings = ExportSettings();
    // Compares the controls with the values in force instead of trusting the edit flags, so an
    // edit taken back by hand closes Apply again.
    return FLandscape != view->Landscape() || TopValue() != settings.WordTopMargin ||
           BottomValue() != settings.WordBottomMargin || LeftValue() != settings.WordLeftMargin ||
           RightValue() != settings.WordRightMargin || GutterValue() != settings.WordGutter ||
           FPeriodsPerPage != PeriodsFromColumns(view->ColumnsPerPage()) || FSubInvisibleOut != FSubInvisibleIn;
}

void TTuneWordExportDlg::UpdateButtons()
{
    // The buttons are made after the pages, so this covers a call while the form is still being
    // built.
    if (!buApply)
        return;
    const bool apply = CanApply();
    buApply->setEnabled(apply);
    // After Apply the margins are in force but not yet in the settings file; FDirty is still set
    // then and keeps OK open to write them.
    buOK->setEnabled(apply || FDirty || FViewDirty);
}

void TTuneWordExportDlg::Apply()
{
    // The margins hold for every export, whichever window is current.
    TExportSettings &settings = ExportSettings();
    settings.WordTopMargin = TopValue();
    settings.WordBottomMargin = BottomValue();
    settings.WordLeftMargin = LeftValue();
    settings.WordRightMargin = RightValue();
    settings.WordGutter = GutterValue();
    if (TPrimaryForm *view = FCurrentView) {
        view->SetLandscape(FLandscape);
        // The count is worked out from the check marks on screen, so it has to happen before
        // UpdateCurrentView reads the view again and rebuilds the list.
        view->SetColumnsPerPage(ComputeColumnsPerPage());
        // WParam carries the number of the grid the mask was read from, LParam the new mask of
        // hidden sub-columns.
        if (FSubInvisibleOut != FSubInvisibleIn)
            view->Perform(VmSetSubColumns, quint16(FGridNo), intptr_t(FSubInvisibleOut));
        // Reading back shows what the view really accepted and makes both masks equal again.
        UpdateCurrentView();
    }
    UpdateButtons();
}

void TTuneWordExportDlg::OkClick()
{
    Apply();
    // The result is kept and looked at only after the view's parameters are saved, so trouble with
    // the margins does not lose those.
    const bool written = ExportSettings().WriteWordPageMargins(*GetConfigIniFile(kSettingsIni));
    if (TPrimaryForm *view = FCurrentView)
        SaveVWParamsToSettings(view->VWParams());
    FViewDirty = false;
    if (!written) {
        ShowError(u"Не удалось записать поля страницы в файл \"%1\"."_s.arg(GetConfigFileName(kSettingsIni)));
        // The dialog stays open and FDirty is not cleared, so edited margins can be written with
        // another OK.
        UpdateButtons();
        return;
    }
    FDirty = false;
    UpdateButtons();
    hide();
}

void TTuneWordExportDlg::ShowDialog()
{
    // Changing a window flag hides a window in Qt, so show has to come after it even when the
    // dialog was visible.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    raise();
    activateWindow();
}

// ---- events --------------------------------------------------------------------------------

bool TTuneWordExportDlg::event(QEvent *Event)
{
    // Coming back to the dialog shows the margins in force, unless the user
    // has edits of his own not yet applied.
    if (Event->type() == QEvent::WindowActivate && !FDirty)
        CopyMarginsToSpins();
    return QDialog::event(Event);
}

void TTuneWordExportDlg::resizeEvent(QResizeEvent *Event)
{
    // The base call comes first; the names are then cut anew from the stored whole text, since the
    // text on the label may already be shortened.
    QDialog::resizeEvent(Event);
    for (QLabel *label : {laEntName, laPrjName, laViewName})
        ShowShortened(label, label->property(kWholeText).toString());
}

bool TTuneWordExportDlg::HandleMessage(TMessage &M)
{
    if (M.Msg == VmExportViewChanged) {
        // Only a change of the view shown matters. Reading it again takes over its sub-column
        // mask, so a choice of sub-columns not yet applied is dropped.
        if (FCurrentView && FormFromParam(M.LParam) == FCurrentView.data()) {
            ReadViewExportInfo();
            UpdateButtons();
        }
        return true;
    }
    return TCmdTarget::HandleMessage(M);
}

// ---- the program's dialog ------------------------------------------------------------------

TTuneWordExportDlg *TuneWordExportDialog()
{
    // A reference to the shared pointer, so that the new dialog is remembered for later calls.
    QPointer<TTuneWordExportDlg> &dialog = TheDialog();
    if (!dialog)
        dialog = new TTuneWordExportDlg(MainForm());
    return dialog;
}

void FreeTuneWordExportDialog()
{
    // Deleting null does nothing, so this may be called when no dialog was ever made; afterwards
    // the shared pointer is null by itself.
    delete TheDialog().data();
}

void InstallTuneWordExportDialog(TProjectManagerServices &Services)
{
    // Static, so that the service functions below can use it without a capture and after this
    // function has returned.
    static const auto bind = [](TCmdTarget *ViewManager) {
        // Gives null for no manager or one of another kind; the dialog then shows empty names and
        // no pictures.
        auto *link = dynamic_cast<TViewLink *>(ViewManager);
        TTuneWordExportDlg *dialog = TuneWordExportDialog();
        dialog->SetViewManager(link);
        dialog->SetCurrentView(link ? link->GetCurrentView() : nullptr);
    };
    // The dialog is made the first time the user asks for it (Toggle binds
    // it then); until then there is nothing to point at the current window.
    Services.BindWordExportDialog = [](TCmdTarget *ViewManager) {
        if (TheDialog())
            bind(ViewManager);
    };
    Services.ToggleWordExportDialog = [] {
        const TProjectManager *manager = GetProjectManager();
        // Binds before showing, so the dialog appears with the current window's values; without a
        // project manager it opens empty.
        bind(manager ? manager->GetCurrentViewManager() : nullptr);
        TuneWordExportDialog()->ShowDialog();
    };
    Services.UpdateWordExportDialog = [](bool OnlyViews) {
        TTuneWordExportDlg *dialog = TheDialog();
        // Looks at the pointer directly, so an update never creates the dialog, and one that is
        // hidden is not refreshed.
        if (!dialog || !dialog->isVisible())
            return;
        if (OnlyViews)
            dialog->UpdateCurrentView();
        else
            dialog->UpdateCurrentViewManager();
    };
}
