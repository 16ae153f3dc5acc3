/*
 * Builds the modal dialogs for picking, naming, loading and saving variants and plugs them into
 * the project manager's services. InstallVariantDialogs is the entry point: each service creates
 * its dialog over the main window, runs it modally and hands back plain values, so no dialog
 * outlives its call. The list dialogs keep raw pointers in their rows (descriptions, damaged
 * files, projects) and translate the selected row back into a result after exec(). Their Execute
 * methods must fill the state first, then the rows, then the button state, because filtering and
 * enabling read that state.
 */
#include "shell/ui/VariantDlgs.h"

#include "core/Exceptions.h"
#include "core/HelpContexts.h"
#include "core/MessageService.h"
#include "core/OrgManagerRecords.h"
#include "shell/AttachedDocuments.h"
#include "shell/OrgManagerBinders.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/UserDataFolders.h"
#include "shell/VariantDialogs.h"
#include "shell/VariantLists.h"
#include "core/Cp1251.h"
#include "views/PostedMessages.h"
#include "views/WindowServices.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kVarChoiceHelp = 10047;
constexpr int kPrjListHelp = 10043;
constexpr int kReplaceRequestHelp = 10058;
constexpr int kOpenVariantFileHelp = 10020;
constexpr int kSaveVariantFileHelp = 10119;

// Rows and the legend of the open-variants list take their icons here, so a changed icon stays the
// same in both.
QIcon KindIcon(bool Plan)
{
    return QApplication::style()->standardIcon(Plan ? QStyle::SP_FileDialogDetailedView : QStyle::SP_FileIcon);
}

QPushButton *HelpButton(QWidget *Dialog, const QString &Caption, int Context)
{
    auto *button = new QPushButton(Caption, Dialog);
    // Without auto-default, focus on this button does not make it the default one, so Enter still
    // goes to the confirming button.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, Dialog, [Context] { ShowHelpContext(Context); });
    // The shortcut is a child of the dialog rather than of the button, so F1 works wherever the
    // focus is inside the dialog and is deleted together with it.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), Dialog);
    QObject::connect(f1, &QShortcut::activated, Dialog, [Context] { ShowHelpContext(Context); });
    return button;
}

// The bottom row of the dialogs: the confirming button (the default), "Отмена"
// and "&Помощь" with its help context (also on F1); the row goes to the
// layout's end and the buttons close the dialog.
struct TButtonRow {
    // Plain pointers for the caller to keep; the dialog owns the widgets and the layout through Qt
    // parenting.
    QPushButton *Ok;
    QPushButton *Cancel;
    QPushButton *Help;
    QHBoxLayout *Layout;
};

TButtonRow AddButtonRow(QDialog *Dialog, QVBoxLayout *Layout, const QString &OkCaption, int HelpContext)
{
    TButtonRow row;
    row.Layout = new QHBoxLayout;
    row.Ok = new QPushButton(OkCaption, Dialog);
    row.Ok->setDefault(true);
    row.Cancel = new QPushButton(u"Отмена"_s, Dialog);
    row.Cancel->setAutoDefault(false);
    row.Help = HelpButton(Dialog, u"&Помощь"_s, HelpContext);
    // The stretch takes index 0 and pushes the buttons to the right. TVarOpenDlg inserts its own
    // button by index, so the order of these calls matters to it.
    row.Layout->addStretch(1);
    row.Layout->addWidget(row.Ok);
    row.Layout->addWidget(row.Cancel);
    row.Layout->addWidget(row.Help);
    Layout->addLayout(row.Layout);
    QObject::connect(row.Ok, &QPushButton::clicked, Dialog, &QDialog::accept);
    QObject::connect(row.Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
    return row;
}

// The lists are read-only, flat and allow one selected row at most, which is why the dialogs look
// only at the front of selectedItems().
QTreeWidget *ReportList(QWidget *Parent, const QStringList &Columns)
{
    auto *list = new QTreeWidget(Parent);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(Columns);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    return list;
}

// A row of the variant choice: fact variants before plans, then by name
// letter case aside; by name alone once the user sorted by the first column.
// The damaged files of the folder close the list whatever the order.
class TVarItem : public QTreeWidgetItem
{
public:
    // Exactly one of Desc and Damaged is set in a row made from a non-null pointer; the row stores
    // the pointer only, so the description or file entry must outlive it.
    TVarItem(TVarDesc *Desc, bool Plan) : Desc(Desc), Plan(Plan) {}
    explicit TVarItem(const TDamagedVariantFile *File) : Desc(nullptr), Plan(false), Damaged(File) {}
    TVarDesc *Desc;
    bool Plan;
    const TDamagedVariantFile *Damaged = nullptr;
    bool operator<(const QTreeWidgetItem &Other) const override
    {
        // The cast is unchecked: every row put into this list has to be a TVarItem.
        const auto &other = static_cast<const TVarItem &>(Other);
        const int byName = text(0).compare(other.text(0), Qt::CaseInsensitive);
        // Checked before kind and name, because a damaged row has no real kind: its Plan is just
        // false and would otherwise mix with the facts. Comparing a readable row with a damaged
        // one gives true, the reverse gives false, and two damaged rows go on to the name.
        if (bool(Damaged) != bool(other.Damaged))
            return !Damaged;
        if (treeWidget() && treeWidget()->sortColumn() == 0 && treeWidget()->property("byCaption").toBool())
            return byName < 0;
        // Reached with different kinds, the fact row (Plan false) is the smaller one: fact "Б"
        // comes before plan "А", although "А" is first by name.
        if (Plan != other.Plan)
            return !Plan;
        return byName < 0;
    }
};

// A text panel sunk into its box, as the dialogs show enterprise data.
QLabel *SunkenPanel(QWidget *Parent)
{
    auto *label = new QLabel(Parent);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Puts one space before the text and changes nothing else: "77" becomes " 77", and an empty text
// becomes a single space.
QString TrimmedPanelText(const QString &Text)
{
    return u' ' + Text;
}

} // namespace

// ---- TVarChoiceDlg -----------------------------------------------------------------------------

TVarChoiceDlg::TVarChoiceDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"VarChoiceDlg"_s);
    auto *layout = new QVBoxLayout(this);

    auto *orgBox = new QGroupBox(u" Предприятие "_s, this);
    auto *orgLayout = new QHBoxLayout(orgBox);
    OrgEd = new QLineEdit(orgBox);
    OrgEd->setReadOnly(true);
    // The button that chooses another enterprise sits inside the read-only field as a trailing
    // action; the field itself is filled only by AskEnterpriseCard and ChooseEnterprise.
    OrgEllipsis = OrgEd->addAction(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon),
                                   QLineEdit::TrailingPosition);
    OrgEllipsis->setText(u"…"_s);
    orgLayout->addWidget(OrgEd);
    layout->addWidget(orgBox);

    auto *varBox = new QGroupBox(u" Варианты "_s, this);
    auto *varLayout = new QVBoxLayout(varBox);
    // FillList writes by column number: 0 the name, 1 the kind, 2 the period. A new or moved
    // column has to be changed there too.
    VarList = ReportList(varBox, {u"Название"_s, u"Тип"_s, u"Период"_s});
    // The kind and the period show their whole texts; the name takes the rest.
    VarList->header()->setStretchLastSection(false);
    VarList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    VarList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    VarList->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // Automatic sorting stays off, so rows keep the order of insertion until sortItems is called.
    VarList->setSortingEnabled(false);
    VarList->header()->setSectionsClickable(true);
    varLayout->addWidget(VarList);
    layout->addWidget(varBox, 1);

    const TButtonRow row = AddButtonRow(this, layout, u"&Открыть"_s, kVarChoiceHelp);
    OkBtn = row.Ok;
    CancelBtn = row.Cancel;
    buHelp = row.Help;
    FButtons = row.Layout;
    setMinimumHeight(244);
    resize(600, 360);

    // UpdateOkBtn is virtual, and TVarOpenDlg's version uses a button created after this
    // constructor. That works because the list is still empty here and no selection signal can
    // arrive before the derived constructor ends.
    connect(VarList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateOkBtn(); });
    connect(VarList, &QTreeWidget::itemDoubleClicked, this, [this] {
        // Double click follows the state of the confirming button, so a damaged row cannot be
        // opened this way either.
        if (OkBtn->isEnabled())
            accept();
    });
    connect(OrgEllipsis, &QAction::triggered, this, [this] { ChooseEnterprise(); });
    connect(VarList->header(), &QHeaderView::sectionClicked, this, [this](int Column) {
        VarList->setProperty("byCaption", Column == 0);
        VarList->sortItems(0, Qt::AscendingOrder);
    });
}

// Null has two meanings here: no row is selected, or the selected row is a damaged file.
// SelectedDamaged tells them apart.
TVarDesc *TVarChoiceDlg::SelectedDesc() const
{
    const QList<QTreeWidgetItem *> selected = VarList->selectedItems();
    return selected.isEmpty() ? nullptr : static_cast<TVarItem *>(selected.front())->Desc;
}

const TDamagedVariantFile *TVarChoiceDlg::SelectedDamaged() const
{
    const QList<QTreeWidgetItem *> selected = VarList->selectedItems();
    return selected.isEmpty() ? nullptr : static_cast<TVarItem *>(selected.front())->Damaged;
}

// A readable variant needs a known enterprise in both modes. A damaged file needs none, but counts
// only when deleting: with a damaged row selected the button is off for opening and on for
// deletion.
void TVarChoiceDlg::UpdateOkBtn()
{
    // A damaged file cannot be opened, only deleted.
    OkBtn->setEnabled((OrgSelected && SelectedDesc() != nullptr) || (!FForOpen && SelectedDamaged() != nullptr));
}

// Looks up the name of the enterprise in OrgID. A negative OrgID or a failed lookup leaves the
// field empty and OrgSelected false; FillList then lists damaged files only, until the user
// chooses an enterprise.
void TVarChoiceDlg::AskEnterpriseCard()
{
    OrgSelected = false;
    OrgEd->clear();
    if (OrgID < 0)
        return;
    TOrgManagerData O;
    ClearOrgManagerData(O);
    O.iOrgID = OrgID;
    if (CallGetEnterpriseInfo(O)) {
        OrgEd->setText(O.szOrgName.Get());
        OrgSelected = true;
    }
}

void TVarChoiceDlg::ChooseEnterprise()
{
    TOrgManagerData O;
    ClearOrgManagerData(O);
    // The record receives bare char pointers into these two byte arrays, so both must stay alive
    // until CallOrgsManager returns; a temporary in their place would leave dangling pointers.
    const QByteArray caption = Cp1251::Encode(u"Выберите предприятие");
    const QByteArray regKey = AnsiRegistryRoot();
    O.iOrgID = OrgID;
    O.lpszDlgCaption = caption.constData();
    O.OrgButtons = {obVarOpen, obVarCreate, obOrgAdd, obOrgChg, obOrgDel, obCloseAsCancel};
    O.hAppHandle = this;
    O.lpszRegKey = regKey.constData();
    try {
        // Cancelling, like an exception below, returns before any member changes, so the previous
        // enterprise and its list stay as they were.
        if (!CallOrgsManager(O))
            return;
    } catch (const Exception &e) {
        ShowError(e.Message());
        return;
    }
    // OrgID and OrgSelected are set before FillList because it filters by both.
    OrgID = O.iOrgID;
    OrgEd->setText(O.szOrgName.Get());
    OrgSelected = true;
    FillList();
    VarList->setFocus();
    // Called explicitly because the new list may be empty, and then no row gets selected to
    // trigger the update.
    UpdateOkBtn();
}

// Rebuilds the rows from the variant list for the current enterprise, mode and kind filters, sorts
// them and selects the first. Clearing deletes the old rows, so pointers to them must not be kept
// across a call.
void TVarChoiceDlg::FillList()
{
    VarList->clear();
    if (!FVariants)
        return;
    // OrgSelected is part of the loop condition: without a known enterprise no readable variant is
    // listed, while the damaged files below still are.
    for (int i = 0; OrgSelected && i < FVariants->Count(); ++i) {
        TVarDesc *desc = FVariants->Descs(i);
        const bool fact = desc->GetIsFact();
        // OnlyFact drops plans and OnlyPlan drops facts; with both set no readable variant would
        // remain. The enterprise must match as well.
        if ((OnlyFact && !fact) || (OnlyPlan && fact) || desc->GetEntNum() != OrgID)
            continue;
        auto *item = new TVarItem(desc, !fact);
        item->setText(0, desc->GetPrjName());
        item->setIcon(0, KindIcon(!fact));
        // The plan test comes first, so a plan shows "План" whatever its entity type; only a fact
        // is divided further, into "УСНО" for etSIMPLE and "Факт" for the rest.
        item->setText(1, !fact ? u"План"_s : desc->GetEntType() == etSIMPLE ? u"УСНО"_s : u"Факт"_s);
        QString period;
        FormatPeriodRange(desc->GetTimeType(), period, desc->HeadToTime(), desc->HeadFromTime());
        item->setText(2, period);
        // Marking applies to opening only; the rows stay selectable. OpenVariants has to be filled
        // before Execute, since it is read while the rows are made.
        if (FForOpen && OpenVariants.contains(desc->GetVarNum())) {
            QFont font = item->font(0);
            font.setBold(true);
            for (int c = 0; c < 3; ++c) {
                item->setFont(c, font);
                item->setToolTip(c, u"Вариант уже открыт"_s);
            }
        }
        VarList->addTopLevelItem(item);
    }
    // The files that could not be read belong to no enterprise the program
    // knows: they are offered under every one, to be deleted.
    for (const TDamagedVariantFile &file : FVariants->Damaged()) {
        // The row keeps the address of the list's entry, not a copy of it.
        auto *item = new TVarItem(&file);
        item->setText(0, QFileInfo(file.FileName).fileName());
        item->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
        item->setText(1, u"Поврежден"_s);
        for (int c = 0; c < 3; ++c)
            item->setToolTip(c, file.Reason);
        VarList->addTopLevelItem(item);
    }
    VarList->setProperty("byCaption", false);
    VarList->sortItems(0, Qt::AscendingOrder);
    // Taken after sorting, so this is the top row as the user sees it. A damaged file is
    // preselected only when no readable variant is listed.
    if (QTreeWidgetItem *first = VarList->topLevelItem(0)) {
        VarList->setCurrentItem(first);
        first->setSelected(true);
    }
}

// Runs the dialog for one choice. Info supplies the starting enterprise and receives the chosen
// variant; on a false result it is left untouched.
bool TVarChoiceDlg::Execute(const TVariantList &Variants, TVarInfo &Info, bool ForOpen)
{
    // These members must be set before the calls below: AskEnterpriseCard reads OrgID, FillList
    // reads the variants and the mode, and UpdateOkBtn reads the mode.
    FVariants = &Variants;
    FForOpen = ForOpen;
    OrgID = Info.EntNum;
    // For opening, the title set by the constructor stays; deletion replaces both the title and
    // the caption of the confirming button.
    setWindowTitle(ForOpen ? windowTitle() : u"Удаление варианта"_s);
    if (!ForOpen)
        OkBtn->setText(u"Удалить"_s);
    AskEnterpriseCard();
    FillList();
    UpdateOkBtn();
    VarList->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // A damaged file has no description to copy from, so its number comes from the file name, the
    // file name also serves as the variant's name, and the enterprise name is cleared.
    // Info.Damaged tells the caller which case it got.
    if (const TDamagedVariantFile *file = SelectedDamaged(); file && !ForOpen) {
        Info.VarNum = VariantNumberOfFileName(file->FileName);
        Info.FileName = file->FileName;
        Info.EntName.clear();
        Info.PrjName = QFileInfo(file->FileName).fileName();
        Info.Damaged = true;
        return true;
    }
    TVarDesc *desc = SelectedDesc();
    if (!desc)
        return false;
    Info.VarNum = desc->GetVarNum();
    Info.FileName = desc->FileName();
    Info.EntName = desc->GetEntName();
    Info.PrjName = desc->GetPrjName();
    return true;
}

// ---- TVarOpenDlg -------------------------------------------------------------------------------

TVarOpenDlg::TVarOpenDlg(QWidget *parent) : TVarChoiceDlg(parent)
{
    setWindowTitle(u"Открытие варианта"_s);
    InfoBtn = new QPushButton(u"Информация"_s, this);
    InfoBtn->setAutoDefault(false);
    // Visibility is decided once, here: a handler assigned to ShowVarInfo later shows the button
    // only in dialogs created after that.
    InfoBtn->setVisible(bool(ShowVarInfo()));
    // The row holds the stretch at 0, then OK, Cancel and Help at 1 to 3. Inserting at 1 places
    // this button between the stretch and OK, leftmost of the buttons.
    FButtons->insertWidget(1, InfoBtn);
    connect(InfoBtn, &QPushButton::clicked, this, [this] {
        if (TVarDesc *desc = SelectedDesc(); desc && ShowVarInfo())
            ShowVarInfo()(desc);
    });
}

// One handler shared by all dialogs of this class, returned by reference so that the program can
// assign it. It is empty until then, hence the tests before it is called.
std::function<void(TVarDesc *)> &TVarOpenDlg::ShowVarInfo()
{
    static std::function<void(TVarDesc *)> show;
    return show;
}

void TVarOpenDlg::UpdateOkBtn()
{
    TVarChoiceDlg::UpdateOkBtn();
    // The base version must run first, as this line reads the state it gives OkBtn. When a damaged
    // file is selected for deletion, OK is on but there is no description to show, so this button
    // stays off.
    InfoBtn->setEnabled(OkBtn->isEnabled() && SelectedDesc() != nullptr);
}

// ---- TPrjListDlg -------------------------------------------------------------------------------

TPrjListDlg::TPrjListDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(u"Выбор активного варианта"_s);
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(u" Варианты "_s, this);
    auto *boxLayout = new QVBoxLayout(box);
    VarList = ReportList(box, {u"Вариант"_s, u"Предприятие"_s});
    VarList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    boxLayout->addWidget(VarList);
    layout->addWidget(box, 1);

    auto *legend = new QHBoxLayout;
    legend->addWidget(new QLabel(u"Варианты:"_s, this));
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    auto *planImage = new QLabel(this);
    planImage->setPixmap(KindIcon(true).pixmap(size));
    legend->addWidget(planImage);
    legend->addWidget(new QLabel(u"- плановый"_s, this));
    auto *factImage = new QLabel(this);
    factImage->setPixmap(KindIcon(false).pixmap(size));
    legend->addWidget(factImage);
    legend->addWidget(new QLabel(u"- по факту"_s, this));
    legend->addStretch(1);
    layout->addLayout(legend);

    const TButtonRow row = AddButtonRow(this, layout, u"OK"_s, kPrjListHelp);
    OkBtn = row.Ok;
    CancelBtn = row.Cancel;
    btHelp = row.Help;

    connect(VarList, &QTreeWidget::itemSelectionChanged, this,
            [this] { OkBtn->setEnabled(!VarList->selectedItems().isEmpty()); });
    connect(VarList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (OkBtn->isEnabled())
            accept();
    });
}

// Lists the manager's projects in reverse and turns the confirmed row back into a manager index.
// With three projects the rows show entries 2, 1 and 0.
bool TPrjListDlg::Execute(TProjectManager *Manager)
{
    KVOR_ASSERT(Manager != nullptr, "TPrjListDlg.Execute");
    VarList->clear();
    // The current variant (the last entry) comes first.
    for (int i = Manager->GetCount() - 1; i >= 0; --i) {
        TProject *project = Manager->GetProjects(i);
        auto *item = new QTreeWidgetItem({project->GetPrjName(), project->GetEntName()});
        item->setIcon(0, KindIcon(!project->GetIsFact()));
        // The row carries the project pointer rather than an index, so the result does not depend
        // on the order of the rows.
        item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(project)));
        VarList->addTopLevelItem(item);
    }
    // The current variant is the default answer. For an empty manager this gives -1, and Execute
    // can then only return false.
    FSelected = Manager->GetCount() - 1;
    if (QTreeWidgetItem *first = VarList->topLevelItem(0)) {
        VarList->setCurrentItem(first);
        first->setSelected(true);
    }
    // Needed for an empty list: nothing is selected there, no selection signal comes, and the
    // button would stay enabled.
    OkBtn->setEnabled(!VarList->selectedItems().isEmpty());
    VarList->setFocus();
    if (exec() != QDialog::Accepted || VarList->selectedItems().isEmpty())
        return false;
    auto *chosen = static_cast<TProject *>(VarList->selectedItems().front()->data(0, Qt::UserRole).value<void *>());
    const int idx = Manager->IndexOfProject(chosen);
    // Only a different, still registered project changes FSelected. Index -1 (not found) or the
    // last entry keeps the default, so confirming the first row simply returns the current
    // variant.
    if (idx >= 0 && idx != Manager->GetCount() - 1)
        FSelected = idx;
    return true;
}

// ---- TReplaceRequestDlg ------------------------------------------------------------------------

TReplaceRequestDlg::TReplaceRequestDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(u"Сохранить вариант как ..."_s);
    auto *layout = new QVBoxLayout(this);
    auto *orgBox = new QGroupBox(u" Предприятие "_s, this);
    auto *orgLayout = new QVBoxLayout(orgBox);
    paEnterprise = SunkenPanel(orgBox);
    orgLayout->addWidget(paEnterprise);
    layout->addWidget(orgBox);

    auto *prjBox = new QGroupBox(u" Вариант  "_s, this);
    auto *prjLayout = new QVBoxLayout(prjBox);
    edProject = new QLineEdit(prjBox);
    // The limit also applies to text set by the program: a longer name passed to Execute is cut to
    // 40 characters.
    edProject->setMaxLength(40);
    rbAsNew = new QRadioButton(u"Сохранить как &новый"_s, prjBox);
    rbReplace = new QRadioButton(u"&Заменить старый"_s, prjBox);
    rbReplace->setChecked(true);
    prjLayout->addWidget(edProject);
    prjLayout->addWidget(rbAsNew);
    prjLayout->addWidget(rbReplace);
    layout->addWidget(prjBox);

    const TButtonRow row = AddButtonRow(this, layout, u"OK"_s, kReplaceRequestHelp);
    OKBtn = row.Ok;
    CancelBtn = row.Cancel;
    HelpBtn = row.Help;

    connect(edProject, &QLineEdit::textChanged, this, [this] { UpdateState(); });
    // One connection serves both buttons: as children of the same box they exclude each other, so
    // rbAsNew toggles whenever the choice changes.
    connect(rbAsNew, &QRadioButton::toggled, this, [this] { UpdateState(); });
}

// Brings the controls in line with the input: a name of spaces only disables OK, and the checked
// choice is shown in bold dark blue while the other gets the application's text colour back.
void TReplaceRequestDlg::UpdateState()
{
    OKBtn->setEnabled(!edProject->text().trimmed().isEmpty());
    for (QRadioButton *button : {rbAsNew, rbReplace}) {
        QFont font = button->font();
        font.setBold(button->isChecked());
        button->setFont(font);
        QPalette palette = button->palette();
        palette.setColor(QPalette::WindowText, button->isChecked() ? QColor(Qt::darkBlue)
                                                                   : QApplication::palette().color(QPalette::WindowText));
        button->setPalette(palette);
    }
}

bool TReplaceRequestDlg::ShouldReplace() const
{
    return rbReplace->isChecked();
}

// The constructor leaves "replace" checked; this switches to "save as new" when replacing is
// denied, the caller asks for it or VarNum is negative. OrgNum is only stored.
bool TReplaceRequestDlg::Execute(qint32 OrgNum, qint32 VarNum, bool ReplaceDenied, bool AsNew, const QString &PrjName,
                                 const QString &OrgName)
{
    rbReplace->setEnabled(!ReplaceDenied);
    if (ReplaceDenied || AsNew || VarNum < 0)
        rbAsNew->setChecked(true);
    FOldPrjName = PrjName;
    FOrgNum = OrgNum;
    paEnterprise->setText(OrgName);
    edProject->setText(PrjName);
    edProject->selectAll();
    edProject->setFocus();
    // Explicit, because setting an empty name into an already empty field emits no textChanged,
    // and OK would stay enabled without a name.
    UpdateState();
    return exec() == QDialog::Accepted;
}

// AsNew works both ways: it goes in as the preselected choice and comes out as the user's. On
// cancel neither it nor PrjName changes; on OK the name is returned as typed, with outer spaces
// kept.
bool AskSaveAs(qint32 OrgNum, qint32 VarNum, const QString &OrgName, bool ReplaceDenied, bool &AsNew,
               QString &PrjName)
{
    TReplaceRequestDlg dialog(MainForm());
    if (!dialog.Execute(OrgNum, VarNum, ReplaceDenied, AsNew, PrjName, OrgName))
        return false;
    PrjName = dialog.edProject->text();
    AsNew = !dialog.ShouldReplace();
    return true;
}

// ---- TPrjWarningDlg ----------------------------------------------------------------------------

TPrjWarningDlg::TPrjWarningDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(u"Внимание !"_s);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *box = new QGroupBox(u" Исходное предприятие "_s, this);
    auto *grid = new QGridLayout(box);
    const auto panel = [box] { return SunkenPanel(box); };
    OrgName = panel();
    grid->addWidget(OrgName, 0, 0, 1, 2);
    paOKVEDCode = panel();
    grid->addWidget(new QLabel(u"ОКВЭД:"_s, box), 1, 0);
    grid->addWidget(paOKVEDCode, 1, 1);
    paOKPO = panel();
    grid->addWidget(new QLabel(u"ОКПО:"_s, box), 2, 0);
    grid->addWidget(paOKPO, 2, 1);
    paINN = panel();
    grid->addWidget(new QLabel(u"ИНН:"_s, box), 3, 0);
    grid->addWidget(paINN, 3, 1);
    top->addWidget(box, 1);
    layout->addLayout(top);
    lbInfo = new QLabel(this);
    lbInfo->setWordWrap(true);
    lbInfo->setFrameShape(QFrame::Panel);
    lbInfo->setAutoFillBackground(true);
    lbInfo->setBackgroundRole(QPalette::ToolTipBase);
    layout->addWidget(lbInfo);
    auto *buttons = new QHBoxLayout;
    OkBtn = new QPushButton(u"OK"_s, this);
    OkBtn->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
}

bool TPrjWarningDlg::Execute(TProject *AProject)
{
    KVOR_ASSERT(AProject != nullptr, "TPrjWarningDlg.Execute");
    OrgName->setText(TrimmedPanelText(AProject->GetEntName()));
    QString okved;
    AProject->GetInfo(&okved, 610, 11, 0);
    // Trimmed before the test, so that a value of spaces only also falls back to the project's own
    // code. If that is empty too, the panel stays blank.
    okved = okved.trimmed();
    if (okved.isEmpty())
        okved = AProject->GetOKVEDCode();
    if (!okved.isEmpty())
        paOKVEDCode->setText(TrimmedPanelText(okved));
    paOKPO->setText(TrimmedPanelText(AProject->GetCodeOKPO()));
    paINN->setText(TrimmedPanelText(AProject->GetCodeINN()));
    lbInfo->setText(u"Вариант, загруженный из файла, необходимо отождествить с одним из предприятий в списке "
                    u"программы или создать для него новое предприятие!!!"_s);
    return exec() == QDialog::Accepted;
}

// ---- exchange-file dialogs ---------------------------------------------------------------------

namespace {

// Setup common to loading and saving. It sets the start folder, so a caller that proposes a file
// must call selectFile afterwards.
void PrepareExchangeDialog(QFileDialog &Dialog, int Kind, bool Open, int HelpContext)
{
    Dialog.setWindowTitle(Open ? u"Загрузка варианта из файла"_s : u"Сохранение варианта в файле"_s);
    Dialog.setDirectory(ExchangeFileStartFolder());
    Dialog.setNameFilters(ExchangeFileFilters(Kind));
    Dialog.setDefaultSuffix(ExchangeFileDefaultSuffix(Kind));
    Dialog.setAcceptMode(Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    Dialog.setFileMode(Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    SetRussianFileDialogLabels(Dialog);
    Dialog.setSizeGripEnabled(true);
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), &Dialog);
    QObject::connect(f1, &QShortcut::activated, &Dialog, [HelpContext] { ShowHelpContext(HelpContext); });
}

QString ChosenFile(QFileDialog &Dialog)
{
    const QStringList files = Dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

} // namespace

// FileName is overwritten as soon as the dialog is accepted, even if the file is then refused, so
// a caller may use it only when the result is true.
bool OpenVariantFileDialog(QString &FileName, int Kind)
{
    QFileDialog dialog(MainForm());
    PrepareExchangeDialog(dialog, Kind, true, kOpenVariantFileHelp);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Handles events still queued after the dialog closed, such as repaints of the windows beneath
    // it, before work with the file begins.
    QCoreApplication::processEvents();
    FileName = ChosenFile(dialog);
    if (FileName.isEmpty())
        return false;
    if (!IsExchangeFileName(FileName, Kind)) {
        ShowError(ExchangeFileKindError(FileName, Kind));
        return false;
    }
    // Reached only for an accepted kind, so a refused file does not change the folder the next
    // dialog starts in.
    RememberExchangeFileFolder(FileName);
    return true;
}

bool SaveVariantFileDialog(QString &FileName, int Kind)
{
    QFileDialog dialog(MainForm());
    PrepareExchangeDialog(dialog, Kind, false, kSaveVariantFileHelp);
    // A name passed in serves as the proposal; an empty one leaves the field blank.
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    FileName = ChosenFile(dialog);
    if (FileName.isEmpty())
        return false;
    RememberExchangeFileFolder(FileName);
    return true;
}

// ---- the attached document's new name -----------------------------------------------------------

namespace {

// Asks for a name until the user gives one not yet taken or cancels. Path supplies the first
// proposal and is changed only on success.
bool AskNewDocName(QString &Path)
{
    QString folder;
    try {
        folder = GetDocumentsFolder();
    } catch (const Exception &) {
        // If the documents folder cannot be obtained, the dialog starts in the folder of the
        // document itself.
        folder = QFileInfo(Path).absolutePath();
    }
    QString proposal = QFileInfo(Path).fileName();
    for (;;) {
        QFileDialog dialog(MainForm());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters({u"Документы MS Word (*.doc *.docx *.DOC *.DOCX)"_s});
        // The documents the program makes are DOCX files.
        dialog.setDefaultSuffix(u"docx"_s);
        dialog.setDirectory(folder);
        // The question below replaces the dialog's own question about an existing file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        SetRussianFileDialogLabels(dialog);
        dialog.selectFile(proposal);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        QString chosen = ChosenFile(dialog).trimmed();
        if (chosen.isEmpty())
            return false;
        const QFileInfo info(chosen);
        QString name = info.fileName();
        // The name is corrected in place, so the path is put together again and tested for
        // existence only afterwards; testing the typed name could miss a file that has the
        // corrected one.
        MakeValidFileName(name);
        chosen = info.absolutePath() + u'/' + name;
        if (!QFileInfo::exists(chosen)) {
            Path = chosen;
            return true;
        }
        ShowWarning(u" Файл с таким именем уже существует!\r\n Необходимо изменить имя файла!"_s);
        // The next pass starts where the user was: if "Act.docx" is taken in a folder, the dialog
        // reopens in that folder with "Act.docx" proposed.
        folder = info.absolutePath();
        proposal = name;
    }
}

} // namespace

// ---- services ----------------------------------------------------------------------------------

void InstallVariantDialogs(TProjectManagerServices &Services)
{
    Services.ChooseVariant = [](const TVariantList &Variants, TVarInfo &Info, bool ForOpen) {
        // The same class serves deletion too: with ForOpen false, Execute changes its title and
        // button caption.
        TVarOpenDlg dialog(MainForm());
        // Without a project manager the set stays empty and no row is marked.
        if (TProjectManager *manager = GetProjectManager())
            for (int i = 0; i < manager->GetCount(); ++i)
                if (TProject *project = manager->GetProjects(i))
                    dialog.OpenVariants.insert(project->GetVarNum());
        const bool chosen = dialog.Execute(Variants, Info, ForOpen);
        QCoreApplication::processEvents();
        return chosen;
    };
    Services.ChooseActiveProject = [](TProjectManager *Manager, int &Selected) {
        TPrjListDlg dialog(MainForm());
        if (!dialog.Execute(Manager))
            return false;
        Selected = dialog.FSelected;
        return true;
    };
    Services.AskSaveAs = &AskSaveAs;
    Services.AskNewDocName = &AskNewDocName;
    Services.AskExchangeFileToOpen = [] {
        QString fileName;
        // The empty string stands for "no file". The result must be tested, since a refused file
        // leaves its name in fileName.
        return OpenVariantFileDialog(fileName, efkAny) ? fileName : QString();
    };
    Services.AskExchangeFileToSave = [](bool IsFact) {
        QString fileName;
        // The kind of the variant selects the file filters and the default extension; fileName
        // starts empty, so no name is proposed.
        return SaveVariantFileDialog(fileName, IsFact ? efkFact : efkPlan) ? fileName : QString();
    };
    Services.ShowExchangeWarning = [](TProject *AProject) {
        TPrjWarningDlg dialog(MainForm());
        // The result is dropped: confirming the warning and closing it have the same effect.
        dialog.Execute(AProject);
    };
}
