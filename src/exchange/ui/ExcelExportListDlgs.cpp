/*
 * Lets the user pick, order and search the views to export to Excel and choose the back end.
 * Execute fills the list from the caller's forms, each item carrying its form's pointer, and
 * StoreResult reads the checked items back in their current order. The list widget is the only
 * record of checks and order; Recount derives the counts and the enabled buttons from it, so it
 * must run after a change to either.
 */
#include "exchange/ui/ExcelExportListDlgs.h"

#include "core/AppConfig.h"
#include "core/ExportSettings.h"
#include "core/HelpContexts.h"
#include "core/IniFiles.h"
#include "core/TextHelpers.h"
#include "exchange/ui/URFindDlgs.h"
#include "views/PrimaryForms.h"
#include "views/ViewExports.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QToolButton *ListButton(const QString &Hint, QStyle::StandardPixmap Icon, QWidget *Parent)
{
    auto *button = new QToolButton(Parent);
    button->setToolTip(Hint);
    button->setIcon(Parent->style()->standardIcon(Icon));
    button->setAutoRaise(true);
    return button;
}

// The pointer was stored as void * from a TPrimaryForm *, so it must be cast back to exactly that
// type. The item does not own the form.
TPrimaryForm *FormOf(const QListWidgetItem *Item)
{
    return static_cast<TPrimaryForm *>(Item->data(Qt::UserRole).value<void *>());
}

}  // namespace

TExcelExporListDlg::TExcelExporListDlg(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(u"Список экспорта в MS Excel"_s);
    resize(505, 480);
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    top->addWidget(icon);
    auto *prompt = new QLabel(u"Выберите формы для экспорта в MS Excel и нажмите кнопку OK."_s, this);
    prompt->setWordWrap(true);
    top->addWidget(prompt, 1);
    main->addLayout(top);

    auto *forms = new QGroupBox(u" Доступные формы "_s, this);
    auto *formsLayout = new QHBoxLayout(forms);
    lbxForms = new QListWidget(forms);
    lbxForms->setWordWrap(true);
    lbxForms->setUniformItemSizes(false);
    formsLayout->addWidget(lbxForms, 1);
    auto *buttons = new QVBoxLayout;
    sbSelectAll = ListButton(u"Выбрать все"_s, QStyle::SP_DialogApplyButton, forms);
    sbClear = ListButton(u"Очистить список"_s, QStyle::SP_DialogResetButton, forms);
    sbUp = ListButton(u"Вверх"_s, QStyle::SP_ArrowUp, forms);
    sbDown = ListButton(u"Вниз"_s, QStyle::SP_ArrowDown, forms);
    sbSearch = ListButton(u"Найти график по имени"_s, QStyle::SP_FileDialogContentsView, forms);
    for (QToolButton *b : {sbSelectAll, sbClear, sbUp, sbDown, sbSearch})
        buttons->addWidget(b);
    buttons->addStretch();
    formsLayout->addLayout(buttons);
    main->addWidget(forms, 1);

    auto *kind = new QGroupBox(u" Экспорт в MS Excel "_s, this);
    auto *kindLayout = new QHBoxLayout(kind);
    rbDirect = new QRadioButton(u"Напрямую"_s, kind);
    rbViaFile = new QRadioButton(u"Через файл"_s, kind);
    kindLayout->addWidget(rbDirect);
    kindLayout->addWidget(rbViaFile);
    main->addWidget(kind);

    auto *bottom = new QHBoxLayout;
    buHelp = new QPushButton(u"&Помощь"_s, this);
    buOK = new QPushButton(u"OK"_s, this);
    buOK->setDefault(true);
    buCancel = new QPushButton(u"Отмена"_s, this);
    bottom->addWidget(buHelp);
    bottom->addStretch();
    bottom->addWidget(buOK);
    bottom->addWidget(buCancel);
    main->addLayout(bottom);

    m_pFindDialog = new TURFindDlg(this);
    m_pFindDialog->SetOnFind([this](TURFindDlg *) { Search(); });
    m_pFindDialog->OnHide = [this](TURFindDlg *Dialog) {
        m_ptFindDlgPos = Dialog->Position();
        m_bSearchMode = false;
    };
    (ExportSettings().ExcelBackEnd == eekViaOLE ? rbDirect : rbViaFile)->setChecked(true);

    connect(lbxForms, &QListWidget::itemClicked, this, [this](QListWidgetItem *Item) { Toggle(Item); });
    // Up and Down depend on the current row, so moving the selection alone needs a recount too.
    connect(lbxForms, &QListWidget::currentRowChanged, this, [this] { Recount(); });
    connect(sbSelectAll, &QToolButton::clicked, this, [this] { SetAllChecked(true); });
    connect(sbClear, &QToolButton::clicked, this, [this] { SetAllChecked(false); });
    connect(sbUp, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
    connect(sbDown, &QToolButton::clicked, this, [this] { MoveSelected(1); });
    connect(sbSearch, &QToolButton::clicked, this, [this] { StartSearch(); });
    connect(buOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kExcelExportListHelpContext); });
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { ShowHelpContext(kExcelExportListHelpContext); });
    // The list is still empty here, so this turns off OK and the list's buttons until Execute
    // fills it.
    Recount();
}

TExcelExporListDlg::~TExcelExporListDlg() = default;

// The list is rebuilt only when both pointers are given; otherwise it is shown as it stands.
// Destination is written only after OK, so a cancelled dialog leaves it unchanged.
bool TExcelExporListDlg::Execute(const std::vector<TPrimaryForm *> *Source, std::vector<TPrimaryForm *> *Destination)
{
    if (Source && Destination) {
        lbxForms->clear();
        for (TPrimaryForm *form : *Source) {
            if (!form || !form->CanExportToExcel())
                continue;
            auto *item = new QListWidgetItem(form->AliasCaption(), lbxForms);
            item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(form)));
            // Without Qt::ItemIsUserCheckable the box does not react to clicks by itself; Toggle
            // flips it on a click anywhere in the item. With the flag, a click on the box would
            // flip it twice and change nothing.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setCheckState(Qt::Unchecked);
        }
        if (lbxForms->count() > 0) {
            // The last form starts out checked, so OK is enabled at once for a list that is not
            // empty.
            lbxForms->item(lbxForms->count() - 1)->setCheckState(Qt::Checked);
            lbxForms->setCurrentRow(lbxForms->count() - 1);
        }
        Recount();
    }
    if (exec() != QDialog::Accepted)
        return false;
    if (Destination)
        StoreResult(*Destination);
    return true;
}

void TExcelExporListDlg::StoreResult(std::vector<TPrimaryForm *> &Destination)
{
    TExportSettings &settings = ExportSettings();
    // The choice takes effect in the shared settings even when there is no ini file to save it to.
    settings.ExcelBackEnd = rbDirect->isChecked() ? eekViaOLE : eekViaFile;
    if (TIniFile *ini = GetConfigIniFile(kSettingsIni))
        settings.SaveExcelExportFormat(*ini);
    Destination.clear();
    // The count is current because the handlers that change checks end in Recount; here it only
    // sizes the buffer.
    Destination.reserve(size_t(m_nCheckedCount));
    for (int i = 0; i < lbxForms->count(); ++i)
        if (lbxForms->item(i)->checkState() == Qt::Checked)
            Destination.push_back(FormOf(lbxForms->item(i)));
}

// With 3 forms, 1 of them checked and the last row (2) current, every button set here is enabled
// but Down, as 2 < 2 fails. Without a current row (-1) both Up and Down are off.
void TExcelExporListDlg::Recount()
{
    m_nTotalCount = lbxForms->count();
    m_nCheckedCount = 0;
    for (int i = 0; i < m_nTotalCount; ++i)
        if (lbxForms->item(i)->checkState() == Qt::Checked)
            ++m_nCheckedCount;
    const int row = lbxForms->currentRow();
    sbSelectAll->setEnabled(m_nCheckedCount < m_nTotalCount);
    sbClear->setEnabled(m_nTotalCount > 0 && m_nCheckedCount > 0);
    sbDown->setEnabled(m_nTotalCount >= 2 && row >= 0 && row < m_nTotalCount - 1);
    sbUp->setEnabled(m_nTotalCount >= 2 && row > 0);
    sbSearch->setEnabled(m_nTotalCount > 1);
    buOK->setEnabled(m_nCheckedCount > 0);
}

void TExcelExporListDlg::Toggle(QListWidgetItem *Item)
{
    // Views report clicks of the left button only.
    if (!Item)
        return;
    Item->setCheckState(Item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    Recount();
}

void TExcelExporListDlg::SetAllChecked(bool Checked)
{
    for (int i = 0; i < lbxForms->count(); ++i)
        lbxForms->item(i)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    Recount();
}

void TExcelExporListDlg::MoveSelected(int Delta)
{
    const int row = lbxForms->currentRow();
    const int to = row + Delta;
    // Stops a move past either end or without a current row: row 0 with Delta -1 gives -1.
    if (row < 0 || to < 0 || to >= lbxForms->count())
        return;
    // takeItem removes the item without deleting it, so its check and form pointer survive the
    // move; insertItem then gives it back to the list, which owns it again.
    QListWidgetItem *item = lbxForms->takeItem(row);
    lbxForms->insertItem(to, item);
    // Selecting the moved item again lets repeated presses carry the same form further.
    lbxForms->setCurrentRow(to);
    Recount();
}

void TExcelExporListDlg::StartSearch()
{
    m_pFindDialog->setWindowTitle(sbSearch->toolTip());
    // A null point, (0, 0), means no position has been kept, and the find dialog is then left
    // where it is.
    if (!m_ptFindDlgPos.isNull())
        m_pFindDialog->SetPosition(m_ptFindDlgPos);
    m_pFindDialog->Execute();
    m_bSearchMode = true;
}

void TExcelExporListDlg::Search()
{
    QStringList lines;
    for (int i = 0; i < lbxForms->count(); ++i)
        lines << lbxForms->item(i)->text();
    // The texts are gathered in row order, so the index found is also a row of the list; a result
    // outside the list leaves the selection alone.
    const int found = FindInStrings(lines, m_pFindDialog->TextToFind(), lbxForms->currentRow(),
                                    m_pFindDialog->SearchOptions());
    if (found >= 0 && found < lbxForms->count()) {
        lbxForms->setCurrentRow(found);
        lbxForms->scrollToItem(lbxForms->item(found), QAbstractItemView::PositionAtTop);
    }
}

void InstallExcelExportList(TExportServices &Services)
{
    Services.ChooseExcelExportList = [](const std::vector<TPrimaryForm *> &Source, std::vector<TPrimaryForm *> &Chosen) {
        bool chosen = false;
        {
            TExcelExporListDlg dialog(QApplication::activeWindow());
            chosen = dialog.Execute(&Source, &Chosen);
        }
        // Runs after the inner scope has destroyed the dialog, so pending messages are handled
        // with its window already gone.
        WaitProcessingMessages(10);
        return chosen;
    };
}
