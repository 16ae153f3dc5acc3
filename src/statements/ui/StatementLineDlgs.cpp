/*
 * Dialogs that change statement lines or choose where data is copied to, together with the text
 * helpers they need. Each is run through a static method that creates the dialog, waits for it and
 * hands back the choice; cancelling leaves the data as it was. Adding a line and renaming lines
 * work on the catalogue shared by the variants, and both treat the matching lines under 100 and
 * 200 of the income statement together. The copy dialogs only return a destination. The additional
 * data dialog writes straight into period 0 of a variant and leaves the recalculation to its
 * caller.
 */
#include "statements/ui/StatementLineDlgs.h"

#include "core/DataPrecisions.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/FinReferences.h"
#include "core/FormatStrings.h"
#include "core/HelpContexts.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "statements/FinGlobalItems.h"
#include "statements/FinLocalItems.h"
#include "views/NumInps.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The buttons of a dialog, right-aligned below its content.
QHBoxLayout *ButtonRow(std::initializer_list<QPushButton *> Buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The stretch added before the buttons takes up the free width and pushes them to the right
    // edge.
    for (QPushButton *b : Buttons)
        row->addWidget(b);
    return row;
}

// A null line simply fails the test, so callers need no check of their own.
bool IsIncomeParent(TKvorItem *Line, qint16 Ident)
{
    return Line && Line->GetGroupNo() == 1 && Line->GetIdentNo() == Ident;
}

} // namespace

// ---- TAddUserStDlg ----------------------------------------------------------------------

TAddUserStDlg::TAddUserStDlg(TFinLocalInpItem *AParentSt, int ACurrentPeriod, QWidget *AParent)
    : QDialog(AParent), ParentSt(AParentSt), CurrentPeriod(ACurrentPeriod)
{
    KVOR_ASSERT(ParentSt, "TAddUserStDlg.Create");
    setWindowTitle(QStringLiteral("Добавление статьи"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Введите название новой статьи или выберите статью из выпадающего списка."), this));
    auto *grid = new QGridLayout;
    auto *parentCaption = new QLabel(QStringLiteral("&Вставить в статью:"), this);
    ParentStName = new QLabel(ParentSt->XGet_Name(CurrentPeriod), this);
    QFont bold = ParentStName->font();
    bold.setBold(true);
    ParentStName->setFont(bold);
    auto *nameCaption = new QLabel(QStringLiteral("&Название статьи:"), this);
    cbItemName = new QComboBox(this);
    cbItemName->setEditable(true);
    cbItemName->lineEdit()->setMaxLength(80);
    // A typed name must not become an item of the list, because buOKClick takes the data of a
    // listed item for a catalogue line.
    cbItemName->setInsertPolicy(QComboBox::NoInsert);
    nameCaption->setBuddy(cbItemName);
    grid->addWidget(parentCaption, 0, 0);
    grid->addWidget(ParentStName, 0, 1);
    grid->addWidget(nameCaption, 1, 0);
    grid->addWidget(cbItemName, 1, 1);
    layout->addLayout(grid);
    buOK = new QPushButton(QStringLiteral("OK"), this);
    buOK->setDefault(true);
    buCancel = new QPushButton(QStringLiteral("Отмена"), this);
    layout->addLayout(ButtonRow({buOK, buCancel}));
    connect(buOK, &QPushButton::clicked, this, [this] { buOKClick(); });
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The catalogue's lines under the parent that the variant has not taken yet.
    TFinGlobalInpItem *catalogueParent = ParentSt->InpMaster();
    // Catalogue names are kept by edition, so the current period is first turned into the edition
    // in force then.
    const int edition = ParentSt->IndexToDate(CurrentPeriod);
    for (int k = 0; catalogueParent && k < catalogueParent->GetChildrenCount(); ++k) {
        auto *child = dynamic_cast<TFinGlobalInpItem *>(catalogueParent->GetChildren(k));
        if (!child)
            continue;
        // The variant is searched in the family that belongs to the child's group. A line found
        // there is already in use and is not offered again.
        const quint16 family = FamilyNoOfFinGroup(quint16(child->GetGroupNo()), ptFact);
        if (ParentSt->SearchObject(qint16(family), child->GetGroupNo(), child->GetIdentNo()))
            continue;
        // The item carries the catalogue line itself as an untyped pointer; buOKClick casts it
        // back to the same type, so both places must change together.
        cbItemName->addItem(child->XGetName(edition), QVariant::fromValue(static_cast<void *>(child)));
    }
    // A combo box selects its first item as it is filled. Clearing the selection and the text
    // makes the user choose or type a name, and an untouched dialog is refused as empty.
    cbItemName->setCurrentIndex(-1);
    cbItemName->setEditText(QString());
}

// Finds the catalogue line under which a twin of the new line belongs: a parent 100 of group 1
// leads to 200, and 200 leads back to 100. Other parents have no twin and give null, as does a
// parent without a catalogue.
TFinGlobalInpItem *TAddUserStDlg::MirrorParent()
{
    TFinGlobalInpItem *master = ParentSt->InpMaster();
    qint16 other = 0;
    if (IsIncomeParent(ParentSt, 100))
        other = 200;
    else if (IsIncomeParent(ParentSt, 200))
        other = 100;
    if (!other || !master || !master->Owner())
        return nullptr;
    auto *catalogue = dynamic_cast<TFamily *>(master->Owner());
    return catalogue ? dynamic_cast<TFinGlobalInpItem *>(catalogue->FindItemWord(1, other)) : nullptr;
}

void TAddUserStDlg::buOKClick()
{
    // The trimmed text serves the checks for an empty or repeated name; the line itself is created
    // with the text as it was typed.
    const QString t = cbItemName->currentText().trimmed();
    if (t.isEmpty()) {
        ShowError(QStringLiteral("Название статьи обязательно должно быть задано!"));
        cbItemName->setFocus();
        return;
    }
    bool taken = ParentSt->GetGroupNo() == 0 && ParentSt->GetIdentNo() == 1500 && t == QStringLiteral("незавершенное строительство");
    // Compared with the names at the current period, without outer blanks but with case. The loop
    // stops at the first match.
    for (int k = 0; !taken && k < ParentSt->GetChildrenCount(); ++k)
        if (auto *child = dynamic_cast<TFinLocalInpItem *>(ParentSt->GetChildren(k)))
            taken = child->XGet_Name(CurrentPeriod).trimmed() == t;
    if (taken) {
        ShowError(QStringLiteral("Статья с таким названием уже есть в варианте!"));
        cbItemName->setFocus();
        return;
    }
    TFinGlobalInpItem *mirror = MirrorParent();
    const int chosen = cbItemName->currentIndex();
    // In an editable combo box the index can still point to an item after its text has been
    // changed. The choice counts as coming from the list only while the two texts agree; otherwise
    // the name is a new one.
    const bool fromList = chosen >= 0 && cbItemName->itemText(chosen) == cbItemName->currentText();
    if (!fromList) {
        // A new name is entered in the catalogue under the parent's catalogue line, and under the
        // twin's parent as well, so that the income and expense sides both get it.
        ReturnGlbSt = GetNewGlobalUserInpItem(ParentSt->InpMaster(), cbItemName->currentText());
        if (mirror)
            ReturnGlbSt2 = GetNewGlobalUserInpItem(mirror, cbItemName->currentText());
    } else {
        ReturnGlbSt = static_cast<TFinGlobalInpItem *>(cbItemName->itemData(chosen).value<void *>());
        // For a listed line its twin is looked up by name in the same edition. Without a match
        // ReturnGlbSt2 is not set here, and no line is created for it.
        if (mirror) {
            const int edition = ParentSt->IndexToDate(CurrentPeriod);
            for (int k = 0; k < mirror->GetChildrenCount(); ++k)
                if (auto *child = dynamic_cast<TFinGlobalInpItem *>(mirror->GetChildren(k)))
                    if (child->XGetName(edition) == cbItemName->currentText())
                        ReturnGlbSt2 = child;
        }
    }
    accept();
}

TFinGlobalInpItem *TAddUserStDlg::ExecuteAddUserSt(TFinLocalInpItem *AParentSt, int ACurrentPeriod,
                                                   TFinGlobalInpItem *&GlbSt2)
{
    TAddUserStDlg dialog(AParentSt, ACurrentPeriod, QApplication::activeWindow());
    // Cleared before the dialog runs, so a cancelled call leaves no old pointer with the caller.
    GlbSt2 = nullptr;
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // Both results are read while the dialog still exists; they point to catalogue lines, which
    // the dialog does not own.
    GlbSt2 = dialog.ReturnGlbSt2;
    return dialog.ReturnGlbSt;
}

// ---- TRenameReportItemsDlg --------------------------------------------------------------

TRenameReportItemsDlg::TRenameReportItemsDlg(TProjectManager *AManager, QWidget *AParent)
    : QDialog(AParent), FManager(AManager)
{
    KVOR_ASSERT(FManager, "TRenameReportItemsDlg.Create");
    setWindowTitle(QStringLiteral("Наименование строк \"Отчета о прибылях и убытках\" (форма №2)"));
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(
        QStringLiteral("Задайте наименование соответствующим строкам \"Отчета о прибылях и убытках\" (форма №2)"), this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    auto *grid = new QGridLayout;
    // Names are shown from the newest edition, whose index is one below the range.
    const int last = FManager->GetRange() - 1;
    for (int k = 0; k < 8; ++k) {
        // One argument fills both places of the text. Row 0 reads 011 and 021 and stands for
        // identifier 110, row 7 reads 018 and 028 and stands for 180.
        auto *label = new QLabel(QStringLiteral("01%1 и 02%1:").arg(k + 1), this);
        auto *edit = new QLineEdit(this);
        edit->setMaxLength(80);
        edit->setObjectName(QStringLiteral("Name%1").arg(110 + 10 * k));
        label->setBuddy(edit);
        // Only the name of the 110 to 180 line is shown, since Apply gives its 210 to 280 partner
        // the same text.
        edit->setText(CatalogueLine(qint16(110 + 10 * k))->XGetName(last));
        grid->addWidget(label, k, 0);
        grid->addWidget(edit, k, 1);
        Names.push_back(edit);
    }
    layout->addLayout(grid);
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Выйти"), this);
    HelpBtn = new QPushButton(QStringLiteral("Помощь"), this);
    // Keeps Enter from opening the help when the focus moves between the buttons.
    HelpBtn->setAutoDefault(false);
    layout->addLayout(ButtonRow({OkBtn, CancelBtn, HelpBtn}));
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelpContext(20832); });
}

// The lines edited here have to exist in the catalogue; a missing one stops with an assertion and
// does not return null.
TFinGlobalInpItem *TRenameReportItemsDlg::CatalogueLine(qint16 Ident)
{
    auto *line = dynamic_cast<TFinGlobalInpItem *>(FManager->SearchObject(kFinInputCatalogueNo, 1, Ident));
    KVOR_ASSERT(line, "TRenameReportItemsDlg.CatalogueLine");
    return line;
}

bool TRenameReportItemsDlg::Apply()
{
    const int last = FManager->GetRange() - 1;
    bool changed = false;
    // One changed field is enough, and then all eight rows are written. Without a change the
    // result is false and the caller neither redraws nor saves.
    for (int k = 0; k < 8; ++k)
        changed = changed || Names[k]->text() != CatalogueLine(qint16(110 + 10 * k))->XGetName(last);
    if (!changed)
        return false;
    for (int k = 0; k < 8; ++k) {
        // An emptied name is kept as one blank: an empty name would take the
        // line out of the form.
        QString text = Names[k]->text();
        if (text.trimmed().isEmpty())
            text = QStringLiteral(" ");
        for (const qint16 ident : {qint16(110 + 10 * k), qint16(210 + 10 * k)})
            for (const int edition : {last, last - 1})
                if (edition >= 0)
                    CatalogueLine(ident)->XSetName(edition, text);
    }
    return true;
}

bool TRenameReportItemsDlg::ExecuteRenameReportItemsDlg(TProjectManager *AManager)
{
    TRenameReportItemsDlg dialog(AManager, QApplication::activeWindow());
    // The result is true only for an accepted dialog that really changed a name.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return dialog.Apply();
}

void RenameReportItems(TProjectManager *AManager)
{
    if (!TRenameReportItemsDlg::ExecuteRenameReportItemsDlg(AManager))
        return;
    // The names come from the shared catalogue, so the grids of each open variant are refreshed.
    // An entry without a view manager is skipped.
    for (int k = 0; k < AManager->GetCount(); ++k)
        if (TCmdTarget *views = AManager->GetViewManagers(k))
            views->Perform(VmUpdateGrid, 0, 0);
    // Reached only after a change; saving comes last, when the new names are already in the
    // catalogue.
    SavePrjManagerInfo(AManager);
}

// ---- TExpDestDlg ------------------------------------------------------------------------

// ---- TMonoExpDestDlg --------------------------------------------------------------------

TMonoExpDestDlg::TMonoExpDestDlg(const QString &AFromText, const QStringList &ADates, const std::vector<int> &APeriods,
                                 QWidget *AParent)
    : QDialog(AParent), FPeriods(APeriods)
{
    setWindowTitle(QStringLiteral("Копирование данных"));
    auto *layout = new QVBoxLayout(this);
    auto *from = new QGroupBox(QStringLiteral(" Копировать из: "), this);
    auto *fromLayout = new QHBoxLayout(from);
    fromLayout->addWidget(new QLabel(QStringLiteral("Дата:"), from));
    FromTimeLabel = new QLabel(AFromText, from);
    fromLayout->addWidget(FromTimeLabel, 1);
    layout->addWidget(from);
    auto *to = new QGroupBox(QStringLiteral(" Копировать в: "), this);
    auto *toLayout = new QHBoxLayout(to);
    toLayout->addWidget(new QLabel(QStringLiteral("Дата:"), to));
    cbDate = new QComboBox(to);
    // The dates and the periods are parallel lists: the item at position k stands for the period
    // at position k, so the caller must pass them in the same order.
    cbDate->addItems(ADates);
    toLayout->addWidget(cbDate, 1);
    layout->addWidget(to);
    btOk = new QPushButton(QStringLiteral("&Ok"), this);
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    layout->addLayout(ButtonRow({btOk, btCancel}));
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (cbDate->count() > 0)
        cbDate->setCurrentIndex(0);
}

int TMonoExpDestDlg::SelectedPeriod() const
{
    // Gives -1 when nothing is selected or the list of periods is shorter than that of dates.
    const int k = cbDate->currentIndex();
    return k >= 0 && k < int(FPeriods.size()) ? FPeriods[k] : -1;
}

bool TMonoExpDestDlg::Execute(const QString &AFromText, const QStringList &ADates, const std::vector<int> &APeriods,
                              int &APeriod)
{
    TMonoExpDestDlg dialog(AFromText, ADates, APeriods, QApplication::activeWindow());
    // Pressing OK with an empty list also counts as a cancel, and APeriod is written only when
    // there is a valid period.
    if (dialog.exec() != QDialog::Accepted || dialog.SelectedPeriod() < 0)
        return false;
    APeriod = dialog.SelectedPeriod();
    return true;
}

// ---- TAddFixedUserStDlg -----------------------------------------------------------------

TAddFixedUserStDlg::TAddFixedUserStDlg(const QString &AParentName, const QStringList &ANames, QWidget *AParent)
    : QDialog(AParent)
{
    setWindowTitle(QStringLiteral("Добавление статьи"));
    auto *layout = new QGridLayout(this);
    auto *parentLabel = new QLabel(QStringLiteral("&Вставить в статью:"), this);
    ParentStName = new QLabel(AParentName, this);
    layout->addWidget(parentLabel, 0, 0);
    layout->addWidget(ParentStName, 0, 1);
    auto *nameLabel = new QLabel(QStringLiteral("&Название статьи:"), this);
    cbItemName = new QComboBox(this);
    cbItemName->addItems(ANames);
    nameLabel->setBuddy(cbItemName);
    layout->addWidget(nameLabel, 1, 0);
    layout->addWidget(cbItemName, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Выберите статью из выпадающего списка."), this), 2, 0, 1, 2);
    buOK = new QPushButton(QStringLiteral("OK"), this);
    buOK->setDefault(true);
    buCancel = new QPushButton(QStringLiteral("Отмена"), this);
    layout->addLayout(ButtonRow({buOK, buCancel}), 3, 0, 1, 2);
    connect(buOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The first name is selected from the start, so OK gives an index unless the list is empty.
    if (cbItemName->count() > 0)
        cbItemName->setCurrentIndex(0);
}

// Returns the position of the chosen name in ANames, or -1 when the dialog is cancelled or there
// was no name to choose.
int TAddFixedUserStDlg::Execute(const QString &AParentName, const QStringList &ANames)
{
    TAddFixedUserStDlg dialog(AParentName, ANames, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return dialog.cbItemName->currentIndex();
}

// Makes a grid caption fit on one line. A quarter caption has a carriage return followed by a
// blank; the return becomes a second blank, and the loop below joins the two into one.
QString CleanColumnCaption(const QString &S)
{
    QString text = S;
    for (const char16_t *pair : {u"\r\n", u"\n\r"})
        text.replace(QString::fromUtf16(pair), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    text = text.trimmed();
    // One pass is not enough for longer runs: four blanks become two, and only the next pass
    // leaves one.
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text;
}

TExpDestDlg::TExpDestDlg(TKvorHostObject *AProject, int ABegDateIdx, int AEndDateIdx,
                         const std::vector<QStringList> &AColumns, int ACurrentDateIdx, int ANumCol, QWidget *AParent)
    : QDialog(AParent), FBegDateIdx(ABegDateIdx), FEndDateIdx(AEndDateIdx), FCurrentDateIdx(ACurrentDateIdx),
      FNumCol(ANumCol), FExpDestDlgArray(AColumns)
{
    KVOR_ASSERT(AProject, "Assertion failure");
    // The source column comes from the caller and may be at most 2; a negative one is handled
    // below by an empty caption.
    KVOR_ASSERT(ANumCol <= 2, "Assertion failure");
    setWindowTitle(QStringLiteral("Копирование данных"));
    auto *layout = new QVBoxLayout(this);

    auto *to = new QGroupBox(QStringLiteral(" Копировать в: "), this);
    auto *toLayout = new QVBoxLayout(to);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("Дата:"), to));
    cbDate = new QComboBox(to);
    // Each item keeps its period index as data, because its position in the list differs from the
    // period when the first one offered is not 0.
    for (int p = FBegDateIdx; p <= FEndDateIdx; ++p)
        cbDate->addItem(QStringLiteral("   ") + KvorDateToStr(AProject->GetDate(p)), p);
    dateRow->addWidget(cbDate, 1);
    toLayout->addLayout(dateRow);
    rgColumn = new QGroupBox(QStringLiteral(" Колонка: "), to);
    new QVBoxLayout(rgColumn);
    FColumnButtons = new QButtonGroup(this);
    toLayout->addWidget(rgColumn);
    layout->addWidget(to);

    auto *from = new QGroupBox(QStringLiteral(" Копировать из: "), this);
    auto *fromLayout = new QGridLayout(from);
    fromLayout->addWidget(new QLabel(QStringLiteral("Дата:"), from), 0, 0);
    FromTimeLabel = new QLabel(KvorDateToStr(AProject->GetDate(FCurrentDateIdx)) + QStringLiteral(" г."), from);
    fromLayout->addWidget(FromTimeLabel, 0, 1);
    fromLayout->addWidget(new QLabel(QStringLiteral("Колонка:"), from), 1, 0);
    // The captions are stored from the first offered period on: with periods from 1, period 3 is
    // row 2. A source outside the offered periods has no row and shows an empty caption.
    const int sourceRow = FCurrentDateIdx - FBegDateIdx;
    QString sourceCaption;
    if (sourceRow >= 0 && sourceRow < int(FExpDestDlgArray.size()) && FNumCol >= 0
        && FNumCol < FExpDestDlgArray[sourceRow].size())
        sourceCaption = FExpDestDlgArray[sourceRow][FNumCol];
    FromColumnLabel = new QLabel(CleanColumnCaption(sourceCaption), from);
    fromLayout->addWidget(FromColumnLabel, 1, 1);
    layout->addWidget(from);

    btOk = new QPushButton(QStringLiteral("&Ok"), this);
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    layout->addLayout(ButtonRow({btOk, btCancel}));
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The period after the source first; the last one when the source is the last.
    cbDate->setCurrentIndex(std::min(FCurrentDateIdx + 1, FEndDateIdx) - FBegDateIdx);
    // Called directly because the signal of the date box is connected further down, so the
    // selection just made does not trigger it.
    RebuildColumns();
    // The source column is proposed for the destination too, since copying to the same column of
    // the next period is what the preselected date prepares.
    if (QAbstractButton *b = FColumnButtons->button(FNumCol))
        b->setChecked(true);
    // The order matters: the height and the OK button both depend on the buttons that
    // RebuildColumns has just created.
    connect(cbDate, &QComboBox::currentIndexChanged, this, [this](int) {
        RebuildColumns();
        FitHeight();
        UpdateOkButton();
    });
    // This signal comes from clicks of the user, not from setChecked, which is why the button
    // state is also updated by hand after the columns are rebuilt.
    connect(FColumnButtons, &QButtonGroup::idClicked, this, [this](int) { UpdateOkButton(); });
    UpdateOkButton();
    FitHeight();
}

int TExpDestDlg::SelectedDateIdx() const
{
    // The period index from the item's data, not the position in the list; -1 when no date is
    // selected.
    return cbDate->currentIndex() < 0 ? -1 : cbDate->currentData().toInt();
}

int TExpDestDlg::SelectedColumn() const
{
    return FColumnButtons->checkedId();
}

void TExpDestDlg::RebuildColumns()
{
    // Read before the buttons are deleted, so that the same column can be checked again for the
    // new date. On the first call nothing is checked, the value is -1 and no button matches it.
    const int kept = FColumnButtons->checkedId();
    // The group returns its buttons as a separate list, so removing them from the group inside the
    // loop does not disturb it.
    for (QAbstractButton *b : FColumnButtons->buttons()) {
        FColumnButtons->removeButton(b);
        delete b;
    }
    const int row = SelectedDateIdx() - FBegDateIdx;
    if (row < 0 || row >= int(FExpDestDlgArray.size()))
        return;
    const QStringList &captions = FExpDestDlgArray[row];
    for (int k = 0; k < captions.size(); ++k) {
        auto *b = new QRadioButton(CleanColumnCaption(captions[k]), rgColumn);
        rgColumn->layout()->addWidget(b);
        // The position of the caption becomes the button's id, and SelectedColumn returns that id
        // as the column number.
        FColumnButtons->addButton(b, k);
    }
    if (QAbstractButton *b = FColumnButtons->button(kept))
        b->setChecked(true);
}

void TExpDestDlg::UpdateOkButton()
{
    const int date = SelectedDateIdx();
    // Copying a column onto itself is not offered. With period 2 and column 0 as the source,
    // column 1 of period 2 or column 0 of period 3 enables OK, while the source itself disables
    // it.
    btOk->setEnabled(date >= 0 && (date != FCurrentDateIdx || SelectedColumn() != FNumCol));
}

void TExpDestDlg::FitHeight()
{
    // The sizes are given for a font 13 pixels high and grow with the real one. Two columns need 2
    // * 18 + 200 = 236 pixels at that height and 472 at 26; the layout's own minimum is the lower
    // limit.
    const double unit = QFontMetrics(font()).height() / 13.0;
    const int height = int(std::lround((FColumnButtons->buttons().size() * 18 + 200) * unit));
    resize(width(), std::max(height, minimumSizeHint().height()));
}

bool TExpDestDlg::Execute(TKvorHostObject *AProject, int ABegDateIdx, int AEndDateIdx,
                          const std::vector<QStringList> &AColumns, int &ASelectDateIdx, int &ANumCol)
{
    TExpDestDlg dialog(AProject, ABegDateIdx, AEndDateIdx, AColumns, ASelectDateIdx, ANumCol,
                       QApplication::activeWindow());
    // The arguments hold the source on entry and are overwritten only when the dialog is accepted.
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok) {
        ANumCol = dialog.SelectedColumn();
        ASelectDateIdx = dialog.SelectedDateIdx();
    }
    // Lets waiting events, such as the repainting of the windows below the dialog, run before the
    // caller begins to copy.
    QCoreApplication::processEvents();
    return ok;
}

// ---- TfmDopData -------------------------------------------------------------------------

QString FilterDopDataText(const QString &Text, QChar DecimalSeparator, QChar ThousandSeparator, int &Caret)
{
    // An emptied field turns into a zero, so it does not stay without a number.
    if (Text.isEmpty()) {
        Caret = 1;
        return QStringLiteral("0");
    }
    double value = 0;
    const TNumberTextResult read = ParseDoubleText(Text, value, DecimalSeparator, ThousandSeparator);
    QString result = Text;
    // Code is the position, counted from 1, of the character where the reading stopped; values
    // outside the text leave it unchanged.
    if (read.Code > 0 && read.Code <= Text.size()) {
        const int p = read.Code;
        const auto isSeparator = [&](QChar c) { return c == DecimalSeparator; };
        const QChar stop = Text[p - 1];
        const int separators = int(std::count_if(Text.begin(), Text.end(), isSeparator));
        // A foreign character cuts the text off before it: a stop at the third character of 12a5
        // leaves 12, with the caret after the 2.
        if (!isSeparator(stop))
            result = Text.left(p - 1);
        else if (separators >= 2) {
            // A single separator is left alone, so that a fraction can be typed. With two or more,
            // one at the very end is dropped, the first of two adjacent ones is kept without what
            // follows, and in other cases the last character goes.
            if (p == Text.size())
                result = Text.left(p - 1);
            else if (isSeparator(Text[p]))
                result = Text.left(p);
            else
                result = Text.left(Text.size() - 1);
        }
    }
    // The caret goes to the end of the kept text, but not below 1.
    Caret = std::max(1, int(result.size()));
    return result;
}

namespace {

// Looks in group 1 of the income statement family 105 and asserts that the line is there, so the
// callers use the result without a check.
TFinLocalInpItem *DopDataLine(TKvorHostObject *Project, qint16 Ident)
{
    auto *line = dynamic_cast<TFinLocalInpItem *>(Project->SearchObject(105, 1, Ident));
    KVOR_ASSERT(line, "Assertion failure");
    return line;
}

long double Shown(TFinLocalInpItem *Line, double Scale)
{
    // Turns the stored value of period 0 into display units: a raw 15000000 at a scale of 1000
    // gives 1.5. A scale of zero counts as one here.
    return static_cast<long double>(Line->GetFinData(0, 0).Raw()) / (Scale != 0 ? Scale : 1.0) / 10000.0L;
}

} // namespace

TfmDopData::TfmDopData(TKvorHostObject *AProject, QWidget *AParent) : QDialog(AParent), FProject(AProject)
{
    KVOR_ASSERT(FProject, "Assertion failure");
    // Decides the caption of the first field and whether the tax field is used; the loading below
    // and Store follow the same flag.
    FAgro = FProject->GetAgroWithECXN();
    setWindowTitle(QStringLiteral("Дополнительные данные"));
    auto *layout = new QVBoxLayout(this);
    // Builds one labelled field and adds it to the layout, so the fields appear in the order of
    // the calls.
    auto input = [this, layout](QLabel *&Label, const QString &Caption) {
        Label = new QLabel(Caption, this);
        Label->setWordWrap(true);
        auto *edit = new TNumInp(this);
        edit->SetDecimals(3);
        edit->SetNumericType(ntFixed);
        edit->installEventFilter(this);
        // Typing is filtered at once. setText does not emit textEdited, so putting the corrected
        // text back does not call this handler again.
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &Text) {
            const TDataPrecision &precision = DataPrecision();
            int caret = 0;
            const QString kept = FilterDopDataText(Text, precision.DecimalSeparator(), precision.ThousandSeparator(), caret);
            // Text that passes is not written back, which would move the caret to the end while
            // the user edits in the middle.
            if (kept == Text)
                return;
            edit->setText(kept);
            // The zero put into an emptied field is selected, so the next digit replaces it and
            // does not follow it.
            if (Text.isEmpty())
                edit->setSelection(0, 1);
            else
                edit->setCursorPosition(caret);
        });
        layout->addWidget(Label);
        layout->addWidget(edit);
        return edit;
    };
    NalProfit = input(NalProfitLabel, FAgro ? QStringLiteral("Налоговая база для ЕСХН (нарастающим итогом с начала года)")
                                            : QStringLiteral("Налоговая база для налога на прибыль (нарастающим итогом с начала года)"));
    ECXNTax = input(ECXNTaxLabel, QStringLiteral("Сумма выплаченного единого сельскохозяйственного налога"));
    QLabel *depreciation = nullptr;
    niDeprecation = input(depreciation, QStringLiteral("Амортизационные отчисления (нарастающим итогом с начала года)"));
    if (!FAgro) {
        // Without the agricultural tax its row is gone and the depreciation moves up.
        for (QWidget *w : std::initializer_list<QWidget *>{ECXNTaxLabel, ECXNTax}) {
            w->hide();
            w->setEnabled(false);
        }
    }
    buOK = new QPushButton(QStringLiteral("OK"), this);
    buOK->setDefault(true);
    buCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buHelp = new QPushButton(QStringLiteral("Помощь"), this);
    buHelp->setAutoDefault(false);
    layout->addLayout(ButtonRow({buOK, buCancel, buHelp}));
    connect(buOK, &QPushButton::clicked, this, [this] {
        // The value being typed is committed when the input loses the focus;
        // one it refuses keeps the dialog open.
        buOK->setFocus(Qt::OtherFocusReason);
        // Focus that did not reach the button means that a field has kept it. The test applies
        // only in an active window, as the focus of an inactive one says nothing about that.
        if (QApplication::focusWidget() != buOK && isActiveWindow())
            return;
        // The values are stored before the dialog closes, while its fields still hold them.
        Store();
        accept();
    });
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buHelp, &QPushButton::clicked, this, [] { ShowHelpContext(70650); });

    const double scale = FProject->DoGetScaleValue();
    long double base = Shown(DopDataLine(FProject, 9), scale);
    if (base == 0 && !FAgro) {
        base = Shown(DopDataLine(FProject, 1400), scale);
        if (base < 0)
            base = 0;
    }
    NalProfit->SetValue(base);
    niDeprecation->SetValue(Shown(DopDataLine(FProject, 8000), scale));
    if (FAgro)
        ECXNTax->SetValue(Shown(DopDataLine(FProject, 7), scale));
}

bool TfmDopData::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        auto *edit = qobject_cast<QLineEdit *>(Watched);
        if (edit && (key->text() == QStringLiteral(",") || key->text() == QStringLiteral("."))) {
            // Either key types the decimal separator of the number settings.
            edit->insert(DataPrecision().DecimalSeparator());
            // Passes the new text to the filter connected in the constructor, so a second
            // separator is dealt with as in ordinary typing.
            emit edit->textEdited(edit->text());
            // The key counts as handled; passing it on would type the character a second time.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// The reverse of loading: 1.5 at a scale of 1000 becomes a raw 15000000, rounded to the nearest
// unit. The lines are marked as modified, but the calculated lines stay as they were until the
// caller recalculates.
void TfmDopData::Store()
{
    const double scale = FProject->DoGetScaleValue();
    auto store = [&](qint16 Ident, long double Value) {
        TFinLocalInpItem *line = DopDataLine(FProject, Ident);
        line->SetData(Currency::FromRaw(static_cast<qint64>(std::llround(Value * scale * 10000.0L))), 0, 0);
        line->SetModify();
    };
    store(9, NalProfit->Value());
    store(8000, niDeprecation->Value());
    if (FAgro)
        store(7, ECXNTax->Value());
}

bool TfmDopData::ExecuteDopData(TKvorHostObject *AProject)
{
    KVOR_ASSERT(AProject, "Assertion failure");
    // Yearly periods have no part of a year before the first one, so the dialog does not open and
    // the caller gets the same answer as for a cancel.
    if (AProject->GetTimeType() == ttYEAR)
        return false;
    TfmDopData dialog(AProject, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}
