/*
 * Shows the export settings in a three-page dialog and takes them back when the user accepts. The
 * constructor builds the pages and loads the spreadsheet and statement choices; showEvent loads
 * the header fields, the check boxes and the separators. While the dialog is open, changes in the
 * header lists lead to UpdateButtons, and the two separator lists keep each other from showing the
 * same character. Execute runs the dialog and calls TakeSettings after OK, which writes the
 * settings file first and then passes the remaining choices to the shared settings and the number
 * format.
 */
#include "shell/ui/OfficeExportDlgs.h"

#include "core/AppConfig.h"
#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "core/ExportSettings.h"
#include "core/IniFiles.h"
#include "core/PrivateMessages.h"
#include "core/StringLists.h"
#include "core/TextHelpers.h"
#include "shell/ProjectManagers.h"
#include "views/IDComboBoxes.h"
#include "views/PanelStyles.h"
#include "views/RadioGroups.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Each header item carries its field number under this role. The number stays with the item when
// it is moved, so neither the row nor the text is needed to identify a field.
constexpr int kFieldRole = Qt::UserRole;

// A header field list whose items the user reorders by dragging one onto
// another: the dragged item takes the place of the one it is dropped on (of
// the last one when dropped below it).
class THeaderFieldListBox : public QListWidget
{
public:
    explicit THeaderFieldListBox(QWidget *parent) : QListWidget(parent)
    {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(false);
        // The list moves its own items; a drop never removes the source.
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

    // Called after a drop, also when nothing moved; may be empty.
    std::function<void()> OnMoved;

protected:
    // Remembers the row under the left button as the source of a possible drag, or -1 on empty
    // space. The base class still gets the event, since it does the selecting and starts the drag.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && count() > 0) {
            const QListWidgetItem *item = itemAt(event->position().toPoint());
            FDragItem = item ? row(item) : -1;
        }
        QListWidget::mousePressEvent(event);
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        const QListWidgetItem *item = itemAt(event->position().toPoint());
        // A drop is offered on another item of this same list; the dragged row itself and drags
        // from other widgets are refused.
        if (event->source() == this && item && row(item) != FDragItem)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent *event) override
    {
        if (event->source() == this) {
            const QListWidgetItem *item = itemAt(event->position().toPoint());
            const int target = item ? row(item) : count() - 1;
            if (FDragItem >= 0 && FDragItem < count() && target >= 0 && target != FDragItem) {
                // The target row was found before the item is taken out and is used unchanged.
                // With A B C D, dragging A (row 0) onto C (row 2) leaves B C D and then gives B C
                // A D, so A stands in C's old row. Dragging D onto B gives A D B C.
                QListWidgetItem *moved = takeItem(FDragItem);
                insertItem(target, moved);
                setCurrentRow(target);
            }
            event->acceptProposedAction();
        }
        // Forgets the source row, so that a later drop cannot move an item by a row number left
        // from this one.
        FDragItem = -1;
        if (OnMoved)
            OnMoved();
    }

private:
    int FDragItem = -1;
};

QToolButton *SpeedButton(const QString &Text, const QString &Hint, QWidget *Parent)
{
    auto *button = new QToolButton(Parent);
    button->setText(Text);
    if (!Hint.isEmpty())
        button->setToolTip(Hint);
    button->setAutoRaise(!StyleServicesEnabled);
    return button;
}

int CheckedCount(const QListWidget *List)
{
    int k = 0;
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->checkState() == Qt::Checked)
            ++k;
    return k;
}

// The field numbers of a list's items, in their order, as the export
// settings store them.
void ListToStrings(const QListWidget *List, TStringList &Items)
{
    // Cleared first, so a caller can use the same list for one header list after another.
    Items.Clear();
    for (int i = 0; i < List->count(); ++i)
        Items.AddObject(List->item(i)->text(), List->item(i)->data(kFieldRole).toInt());
}

} // namespace

TTuneOfficeExportDlg::TTuneOfficeExportDlg(QWidget *parent) : TfmCustomDlg(parent)
{
    setWindowTitle(u"Общие настройки экспорта документов"_s);
    SetHelpContext(kOfficeExportHelpContext);

    pcMain = new QTabWidget(pnMain);
    tsHeader = BuildHeaderPage();
    tsOther = BuildOtherPage();
    cxtFinance = BuildFinancePage();
    pcMain->addTab(tsHeader, u" Шапка "_s);
    pcMain->addTab(tsOther, u" Основные  "_s);
    pcMain->addTab(cxtFinance, u" Бухотчетность "_s);
    pcMain->setCurrentWidget(tsHeader);
    auto *layout = new QVBoxLayout(pnMain);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pcMain);
    // 410 x 427 with the button panel, unless larger fonts need more.
    pcMain->setMinimumSize(402, 382);

    // The clicked signal reports the user's clicks but not setChecked. showEvent can therefore
    // load both boxes without running these handlers, and has to call UpdateButtons itself.
    connect(cbxPrintHeader, &QCheckBox::clicked, this, [this] { UpdateButtons(); });
    connect(cbShowTableNumbers, &QCheckBox::clicked, this, [this] { cbShowTableNumbersClick(); });
    // One handler serves both lists with the roles swapped: the first argument is the list that
    // changed, the second the one that gives way.
    connect(cbDecSep, &QComboBox::currentIndexChanged, this, [this] { SeparatorChanged(cbDecSep, cbThouSep); });
    connect(cbThouSep, &QComboBox::currentIndexChanged, this, [this] { SeparatorChanged(cbThouSep, cbDecSep); });

    // Creation: the separators' fixed entries, the document and spreadsheet
    // keys, the statement export kinds.
    FillSeparatorLists();
    TExportSettings &settings = ExportSettings();
    // The name is tested before the file is asked for. Without a settings file the choices fall
    // back to the first language (Russian) and the second export kind (the list of forms), and the
    // margins stay as they are.
    if (const TIniFile *ini = GetConfigFileName(kSettingsIni).isEmpty() ? nullptr : GetConfigIniFile(kSettingsIni)) {
        rgExcelLanguage->SetItemIndex(TExportSettings::ReadExcelLang(*ini));
        rgExportToExcel->SetItemIndex(TExportSettings::ReadExcelExportKind(*ini));
        settings.ReadWordMargins(*ini);
    } else {
        rgExcelLanguage->SetItemIndex(0);
        rgExportToExcel->SetItemIndex(1);
    }
    rgFinExportToWord->SetItemIndex(settings.WordFinExportType);
    rgFinExportToExcel->SetItemIndex(settings.ExcelFinExportType);
    rgUserReport->SetItemIndex(settings.UserRepFinExportType);
    cbExportData->setChecked(settings.OnlyMainData);
}

QWidget *TTuneOfficeExportDlg::BuildHeaderPage()
{
    auto *page = new QWidget(pcMain);
    cbxPrintHeader = new QCheckBox(u"Экспортировать шапку документа"_s, page);
    gbHeader = new QGroupBox(page);

    // Creates the caption, the list and its four buttons for one group of fields. The label goes
    // out through the reference, the rest in the returned record; gbHeader owns them all.
    const auto makeList = [this](QLabel *&Label, const QString &Caption) {
        Label = new QLabel(Caption, gbHeader);
        QFont font = Label->font();
        font.setBold(true);
        Label->setFont(font);
        QPalette palette = Label->palette();
        palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80)); // navy
        Label->setPalette(palette);
        auto *list = new THeaderFieldListBox(gbHeader);
        THeaderList h{list, SpeedButton(u"+"_s, u"Выбрать все"_s, gbHeader),
                      SpeedButton(u"−"_s, u"Очистить список"_s, gbHeader),
                      SpeedButton(u"▲"_s, QString(), gbHeader), SpeedButton(u"▼"_s, QString(), gbHeader)};
        list->OnMoved = [this] { UpdateButtons(); };
        return h;
    };
    FEnterprises = makeList(laEnterprises, u"Предприятие"_s);
    FProjects = makeList(laProjects, u"Вариант"_s);
    // The same widgets under names of their own. They have to be set before the loop below, which
    // compares with clbEnterprises to choose the row heights, and before eventFilter uses them to
    // tell the lists apart.
    clbEnterprises = FEnterprises.List;
    buSelectAllEnterprises = FEnterprises.SelectAll;
    buClearAllEnterprises = FEnterprises.ClearAll;
    sbEnterprisesUp = FEnterprises.Up;
    sbEnterprisesDn = FEnterprises.Down;
    clbProjects = FProjects.List;
    buSelectAllProjects = FProjects.SelectAll;
    buClearAllProjects = FProjects.ClearAll;
    sbProjectsUp = FProjects.Up;
    sbProjectsDn = FProjects.Down;

    // Each list spans the group but a strip on its right, where its up and
    // down buttons stand against it; its select-all and clear buttons stand
    // right-aligned above it.
    auto *grid = new QGridLayout(gbHeader);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setColumnMinimumWidth(1, 30);
    int row = 0;
    for (auto [label, h] : {std::pair{laEnterprises, FEnterprises}, std::pair{laProjects, FProjects}}) {
        auto *head = new QHBoxLayout;
        head->addWidget(label);
        head->addStretch(1);
        head->addWidget(h.SelectAll);
        head->addSpacing(8);
        head->addWidget(h.ClearAll);
        grid->addLayout(head, row++, 0);
        auto *arrows = new QVBoxLayout;
        arrows->addStretch(1);
        arrows->addWidget(h.Up);
        arrows->addWidget(h.Down);
        arrows->addStretch(1);
        grid->addWidget(h.List, row, 0);
        grid->addLayout(arrows, row++, 1, Qt::AlignHCenter);
        // The row counter has already moved on, so the list's own row is row - 1. The captions
        // take rows 0 and 2, the lists rows 1 and 3, and spare height is shared 3 to 2 between
        // enterprises and variants.
        grid->setRowStretch(row - 1, h.List == clbEnterprises ? 3 : 2);
        ConnectHeaderList(h);
    }

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(cbxPrintHeader);
    layout->addWidget(gbHeader, 1);
    return page;
}

QWidget *TTuneOfficeExportDlg::BuildOtherPage()
{
    auto *page = new QWidget(pcMain);
    gbAutoStart = new QGroupBox(page);
    cbAutoStart = new QCheckBox(u"&Автоматически запускать MS Word или интернет-браузер"_s, gbAutoStart);
    cbxColorPrinter = new QCheckBox(u"Использовать цветной принтер"_s, gbAutoStart);
    cbxAutoContent = new QCheckBox(u"Формировать оглавление в Отчете пользователя"_s, gbAutoStart);
    cbShowTableNumbers = new QCheckBox(u"Выводить нумерацию таблиц"_s, gbAutoStart);
    auto *flags = new QVBoxLayout(gbAutoStart);
    for (QCheckBox *box : {cbAutoStart, cbxColorPrinter, cbxAutoContent, cbShowTableNumbers})
        flags->addWidget(box);

    // The order of the entries is part of the stored setting: TakeSettings hands on the index, 0
    // for the current form and 1 for the list of forms. The language group below works the same
    // way.
    rgExportToExcel =
        new TRadioGroup(u" Экспорт в MS Excel "_s, {u"Только текущей формы"_s, u"Списка форм"_s}, page);
    rgExcelLanguage = new TRadioGroup(u" Локализация MS Office "_s, {u"Русская"_s, u"Английская"_s}, page);

    gbSeparators = new QGroupBox(u" Разделители"_s, page);
    lbDecSep = new QLabel(u"Разделитель целой и дробной части:"_s, gbSeparators);
    lbThouSep = new QLabel(u"Разделитель групп разрядов:"_s, gbSeparators);
    cbDecSep = new TIDComboBox(gbSeparators);
    cbThouSep = new TIDComboBox(gbSeparators);
    lbDecSep->setBuddy(cbDecSep);
    lbThouSep->setBuddy(cbThouSep);
    auto *separators = new QGridLayout(gbSeparators);
    separators->addWidget(lbDecSep, 0, 0);
    separators->addWidget(cbDecSep, 0, 1);
    separators->addWidget(lbThouSep, 1, 0);
    separators->addWidget(cbThouSep, 1, 1);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 16, 8, 16);
    layout->setSpacing(12);
    layout->addWidget(gbAutoStart);
    layout->addWidget(rgExportToExcel);
    layout->addWidget(rgExcelLanguage);
    layout->addWidget(gbSeparators);
    layout->addStretch(1);
    return page;
}

QWidget *TTuneOfficeExportDlg::BuildFinancePage()
{
    auto *page = new QWidget(pcMain);
    const QString byTuning = u" В соответствии с настройками отображения"_s;
    const QString standard = u" Стандартная форма"_s;
    // The entry index is cast to TFinExportType when the settings are taken, so the order of the
    // texts has to follow the values of that type. The user report alone offers a third entry.
    rgFinExportToWord = new TRadioGroup(u" Экспорт в MS Word"_s, {byTuning, standard}, page);
    rgFinExportToExcel = new TRadioGroup(u" Экспорт в MS Excel"_s, {byTuning, standard}, page);
    rgUserReport = new TRadioGroup(u" Отчет пользователя "_s, {byTuning, standard, u" В динамике"_s}, page);
    cbExportData = new QCheckBox(u" В динамике выводить только данные за текущий период"_s, page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    for (QWidget *w : std::initializer_list<QWidget *>{rgFinExportToWord, rgFinExportToExcel, rgUserReport,
                                                       cbExportData})
        layout->addWidget(w);
    layout->addStretch(1);
    return page;
}

void TTuneOfficeExportDlg::ConnectHeaderList(const THeaderList &H)
{
    // Lets the dialog see the list's key presses before the list does, for the Ctrl shortcuts in
    // eventFilter.
    H.List->installEventFilter(this);
    connect(H.List, &QListWidget::itemChanged, this, [this] { UpdateButtons(); });
    connect(H.List, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    // The handlers copy the list pointer and not H: H refers to a local record of the caller that
    // is gone by the time a button is clicked.
    connect(H.SelectAll, &QToolButton::clicked, this, [this, List = H.List] { SetAllChecked(List, true); });
    connect(H.ClearAll, &QToolButton::clicked, this, [this, List = H.List] { SetAllChecked(List, false); });
    connect(H.Up, &QToolButton::clicked, this, [this, List = H.List] { MoveSelected(List, -1); });
    connect(H.Down, &QToolButton::clicked, this, [this, List = H.List] { MoveSelected(List, +1); });
}

bool TTuneOfficeExportDlg::Execute()
{
    // Cancelling skips TakeSettings. After OK, a settings file that cannot be written raises
    // EFCreateError out of this method.
    if (exec() != QDialog::Accepted)
        return false;
    TakeSettings();
    return true;
}

void TTuneOfficeExportDlg::showEvent(QShowEvent *event)
{
    const TExportSettings &settings = ExportSettings();
    {
        // Filling creates and changes items one by one. With the signals blocked, the button
        // states are not worked out over half-filled lists; the UpdateButtons call below does it
        // once, after the header check box it reads has been set.
        const QSignalBlocker enterprises(clbEnterprises);
        const QSignalBlocker projects(clbProjects);
        FillHeaderList(clbEnterprises, true);
        FillHeaderList(clbProjects, false);
    }
    cbxPrintHeader->setChecked(settings.PrintHeader);
    cbxColorPrinter->setChecked(settings.ColorPrinter);
    UpdateButtons();
    ShowSeparators();
    // A modal dialog is activated once, when it appears.
    cbAutoStart->setChecked(settings.AutoStart);
    cbxAutoContent->setChecked(settings.AutoContent);
    cbShowTableNumbers->setChecked(settings.TableNumbers);
    TfmCustomDlg::showEvent(event);
}

void TTuneOfficeExportDlg::FillHeaderList(QListWidget *List, bool Enterprise)
{
    const TExportSettings &settings = ExportSettings();
    TStringList fields;
    if (Enterprise)
        settings.FillEnterpriseFieldList(fields);
    else
        settings.FillProjectFieldList(fields);
    List->clear();
    for (int i = 0; i < fields.Count(); ++i) {
        // The object stored with each text is the field number, and the list comes in the order in
        // which the fields are to be shown.
        const int n = int(fields.Objects(i));
        auto *item = new QListWidgetItem(fields.Strings(i), List);
        item->setData(kFieldRole, n);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        // SelectedFields holds one bit per field number: a value of 9 checks fields 0 and 3. The
        // range test comes first because shifting a 32-bit value by a negative count or by 32 and
        // more is undefined; a field outside the range is shown unchecked.
        const bool selected = n >= 0 && n < 32 && (settings.SelectedFields & (1u << n));
        item->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
    }
    // Selects the first field so that the arrow buttons have a row to act on; an empty list gets
    // no current row.
    List->setCurrentRow(List->count() > 0 ? 0 : -1);
}

void TTuneOfficeExportDlg::UpdateButtons()
{
    const bool printed = cbxPrintHeader->isChecked();
    UpdateListButtons(FEnterprises, printed);
    UpdateListButtons(FProjects, printed);
}

void TTuneOfficeExportDlg::UpdateListButtons(const THeaderList &H, bool Enabled)
{
    const int n = H.List->count();
    const int k = CheckedCount(H.List);
    const int selected = H.List->currentRow();
    // Each button is enabled while it has something to change. With 5 fields, 2 of them checked
    // and row 0 current, select-all, clear and down are enabled and up is not. When the header is
    // not printed, the list and its buttons are all disabled.
    H.SelectAll->setEnabled(Enabled && k < n);
    H.ClearAll->setEnabled(Enabled && k > 0);
    H.Up->setEnabled(Enabled && n > 1 && selected > 0);
    H.Down->setEnabled(Enabled && n > 1 && selected < n - 1);
    H.List->setEnabled(Enabled);
}

void TTuneOfficeExportDlg::SetAllChecked(QListWidget *List, bool Checked)
{
    {
        // Without the blocker each changed item would run UpdateButtons, which counts the whole
        // list again; it is called once at the end instead.
        const QSignalBlocker blocker(List);
        for (int i = 0; i < List->count(); ++i)
            List->item(i)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    }
    List->viewport()->update();
    UpdateButtons();
}

void TTuneOfficeExportDlg::MoveSelected(QListWidget *List, int Step)
{
    const int i = List->currentRow();
    // The lower bound is -1 so that the range stays valid for an empty list, where count() - 1 is
    // -1 too. From row 0 a step up gives t = -1, which the test below refuses; from the last row a
    // step down gives t = i. With no current row nothing moves either.
    const int t = std::clamp(i + Step, -1, List->count() - 1);
    if (t != i && i >= 0 && t >= 0) {
        // Taking the item out changes the current row for a moment. The blocker hides this from
        // the handlers until the item is back and current again.
        const QSignalBlocker blocker(List);
        QListWidgetItem *item = List->takeItem(i);
        List->insertItem(t, item);
        List->setCurrentRow(t);
    }
    UpdateButtons();
}

bool TTuneOfficeExportDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == clbEnterprises || watched == clbProjects)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const THeaderList &h = watched == clbEnterprises ? FEnterprises : FProjects;
        // Ctrl alone; the numeric pad's keys carry a flag of their own.
        const bool ctrl = (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        const bool keypad = key->modifiers() & Qt::KeypadModifier;
        QToolButton *button = nullptr;
        // The digits 8 and 2 count as arrows on the keypad alone; Ctrl+8 on the main row is left
        // to the list.
        if (ctrl && (key->key() == Qt::Key_Up || (keypad && key->key() == Qt::Key_8)))
            button = h.Up;
        else if (ctrl && (key->key() == Qt::Key_Down || (keypad && key->key() == Qt::Key_2)))
            button = h.Down;
        if (button) {
            // Going through the button applies its enabled state to the keyboard as well. The key
            // is consumed even when the button is disabled, so the list does not act on it at the
            // end of its range.
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    return TfmCustomDlg::eventFilter(watched, event);
}

void TTuneOfficeExportDlg::FillSeparatorLists()
{
    // Clearing and adding entries changes the current index and would call SeparatorChanged while
    // one list is still empty or half filled. The flag holds it off until both show their first
    // entry.
    m_bCombosChanging = true;
    cbDecSep->clear();
    cbDecSep->AddItem(u"Запятая"_s, u',');
    cbDecSep->AddItem(u"Точка"_s, u'.');
    cbThouSep->clear();
    // The entry reads as a space, but its number is that of the no-break space. The entry numbers
    // are character codes, which is what lets the two lists be compared and turned back into
    // characters.
    cbThouSep->AddItem(u"Пробел"_s, kNoBreakSpace.unicode());
    cbThouSep->AddItem(u"Запятая"_s, u',');
    cbDecSep->setCurrentIndex(0);
    cbThouSep->setCurrentIndex(0);
    m_bCombosChanging = false;
}

void TTuneOfficeExportDlg::ShowSeparators()
{
    const TDataPrecision &precision = DataPrecision();
    // The lists are set one after the other, so for a moment both can show the same character. The
    // flag keeps SeparatorChanged from moving one of them away from the stored value.
    m_bCombosChanging = true;
    for (auto [list, ch] : {std::pair{cbDecSep, precision.DecimalSeparator()},
                            std::pair{cbThouSep, precision.ThousandSeparator()}}) {
        // A separator of the user's own is listed as the character itself.
        if (list->GetIndexByID(ch.unicode()) < 0)
            list->AddItem(QString(ch), ch.unicode());
        list->SetItemByID(ch.unicode());
    }
    m_bCombosChanging = false;
}

void TTuneOfficeExportDlg::SeparatorChanged(TIDComboBox *Changed, TIDComboBox *Other)
{
    // Returns when the program itself is changing the lists, when the other list has no entries
    // (the remainder below would divide by zero) or when the two characters differ.
    if (m_bCombosChanging || Other->count() == 0 || Changed->GetItemID() != Other->GetItemID())
        return;
    // One character cannot separate both: the other list moves on.
    m_bCombosChanging = true;
    // Steps to the next entry and wraps at the end. If the decimal list shows the comma (row 0)
    // and the user picks the comma for digit groups, the decimal list goes to row 1, the point. If
    // the group list shows the comma (row 1 of 2) and the decimal list is set to it, the group
    // list returns to row 0.
    Other->setCurrentIndex((Other->currentIndex() + 1) % Other->count());
    m_bCombosChanging = false;
}

void TTuneOfficeExportDlg::cbShowTableNumbersClick()
{
    // Takes effect at once and stays for the session even when the dialog is
    // cancelled; the file learns it only on OK.
    ExportSettings().TableNumbers = cbShowTableNumbers->isChecked();
}

void TTuneOfficeExportDlg::TakeSettings()
{
    TExportSettings &settings = ExportSettings();
    // Both values are assigned before the write call, which is given just the language and the
    // export kind as arguments.
    settings.AutoStart = cbAutoStart->isChecked();
    settings.AutoContent = cbxAutoContent->isChecked();
    const bool written =
        settings.WriteOfficeExportSettings(*GetConfigIniFile(kSettingsIni), rgExcelLanguage->ItemIndex(),
                                           rgExportToExcel->ItemIndex());
    // The spreadsheet kind is read again also after a failed write.
    if (TProjectManager *manager = GetProjectManager())
        manager->Perform(VmExcelExportKindChanged, 0, 0);
    // Raised after the manager has been told. On this path the automatic start and contents
    // choices are already taken, while the header fields, their order, the statement kinds and the
    // separators below keep their former values.
    if (!written)
        throw EFCreateError(u"Cannot create file \"%1\"."_s.arg(GetConfigFileName(kSettingsIni)));

    // The mask is built anew from both lists, which share one range of field numbers: checked
    // fields 0 and 3 give 1 + 8 = 9. FillHeaderList reads it back with the same 0 to 31 limit.
    quint32 selected = 0;
    for (const QListWidget *list : {clbEnterprises, clbProjects})
        for (int i = 0; i < list->count(); ++i)
            if (const int n = list->item(i)->data(kFieldRole).toInt();
                n >= 0 && n < 32 && list->item(i)->checkState() == Qt::Checked)
                selected |= 1u << n;
    settings.SelectedFields = selected;
    settings.PrintHeader = cbxPrintHeader->isChecked();
    settings.ColorPrinter = cbxColorPrinter->isChecked();

    // The order is stored for all fields, checked or not, so an unchecked field keeps its place
    // the next time the list is filled.
    TStringList order;
    ListToStrings(clbEnterprises, order);
    settings.StoreEntFieldsOrder(order);
    ListToStrings(clbProjects, order);
    settings.StorePrjFieldsOrder(order);

    // A group with no entry chosen has a negative index; max turns it into 0, the first kind,
    // before the cast.
    settings.WordFinExportType = TFinExportType(std::max(rgFinExportToWord->ItemIndex(), 0));
    settings.ExcelFinExportType = TFinExportType(std::max(rgFinExportToExcel->ItemIndex(), 0));
    settings.UserRepFinExportType = TFinExportType(std::max(rgUserReport->ItemIndex(), 0));
    settings.OnlyMainData = cbExportData->isChecked();

    TDataPrecision &precision = DataPrecision();
    const int decimal = cbDecSep->GetItemID();
    const int thousand = cbThouSep->GetItemID();
    // The entry number is the character code, so 44 becomes a comma. A list without a usable entry
    // keeps the separator in force, and both characters are handed over in one call.
    precision.SetSeparators(decimal > 0 ? QChar(decimal) : precision.DecimalSeparator(),
                            thousand > 0 ? QChar(thousand) : precision.ThousandSeparator());
}
