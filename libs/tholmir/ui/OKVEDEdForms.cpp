/*
 * Lets the user browse, search and choose one record of the shared classifier table. The
 * constructor copies the table into the grid once; grid row and table row are the same number from
 * then on, so the grid must not be sorted or filtered by itself. The current position lives in
 * dmInput(), not in the dialog: moving in the grid writes it, GoToRow sets both sides, and OK
 * reads the code and title back from the table at that position. Execute ties this together: it
 * sets the kind, runs the dialog and hands over the result. Search remembers its text and its
 * starting record between presses, so that a repeated press goes on instead of starting again.
 */
#include "OKVEDEdForms.h"

#include "InputData.h"

#include "core/HelpContexts.h"
#include "core/MessageService.h"
#include "shell/ClassifierTables.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPickerHelpContext = 91653;

const QString &TableName()
{
    static const QString name = QString::fromUtf16(kOkvedTable);
    return name;
}

// The widest code of each classifier, which the code column must show whole.
QString KindSample(TSelectKind Kind)
{
    switch (Kind) {
    case skOKONX: return u"00000"_s;
    case skKFS:
    case skOPF: return u"00"_s;
    default: return u"00.00.00"_s;
    }
}

// A cell not selected keeps the window's own colours, whatever shading of
// alternate or hovered rows the style would add.
class TPlainCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call must come first, as it fills Option from the model and would overwrite the
    // changes made here. Selected cells return early and so keep the style's highlight.
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        if (Option->state.testFlag(QStyle::State_Selected))
            return;
        Option->backgroundBrush = Option->palette.brush(QPalette::Base);
        Option->palette.setColor(QPalette::Text, Option->palette.color(QPalette::WindowText));
        Option->features &= ~QStyleOptionViewItem::Alternate;
        Option->state &= ~QStyle::State_MouseOver;
    }
};

QString KindName(TSelectKind Kind)
{
    switch (Kind) {
    case skOKONX: return u"отраслей"_s;
    case skKFS: return u"ОКФС"_s;
    case skOPF: return u"ОКОПФ"_s;
    default: return u"ОКВЭД"_s;
    }
}

} // namespace

TOkvedEdDlg::TOkvedEdDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"OkvedEdDlg"_s);
    setWindowTitle(u"Справочник ОКВЭД"_s);
    resize(495, 267);

    auto *GroupBox1 = new QGroupBox(u" Поиск "_s, this);
    cbSearchField = new QComboBox(GroupBox1);
    cbSearchField->setObjectName(u"cbSearchField"_s);
    cbSearchField->addItems({u"Код"_s, u"Наименование"_s});
    cbSearchType = new QComboBox(GroupBox1);
    cbSearchType->setObjectName(u"cbSearchType"_s);
    cbSearchType->addItems({u"начинается с"_s, u"содержит"_s});
    cbSearch = new QComboBox(GroupBox1);
    cbSearch->setObjectName(u"cbSearch"_s);
    cbSearch->setEditable(true);
    // Search keeps the history itself, newest first; without NoInsert, pressing Enter would add
    // entries behind its back.
    cbSearch->setInsertPolicy(QComboBox::NoInsert);
    buSearch = new QToolButton(GroupBox1);
    buSearch->setObjectName(u"buSearch"_s);
    buSearch->setText(u"Найти"_s);
    buSearch->setToolTip(u"Начать поиск"_s);
    buSearch->setEnabled(false);
    auto *search = new QHBoxLayout(GroupBox1);
    search->addWidget(cbSearchField);
    search->addWidget(cbSearchType);
    search->addWidget(cbSearch, 1);
    search->addWidget(buSearch);

    TBL = new QTableWidget(this);
    TBL->setObjectName(u"TBL"_s);
    TBL->setColumnCount(2);
    TBL->setHorizontalHeaderLabels({u"Код"_s, u"Наименование"_s});
    TBL->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TBL->setSelectionBehavior(QAbstractItemView::SelectRows);
    TBL->setSelectionMode(QAbstractItemView::SingleSelection);
    TBL->horizontalHeader()->setSectionsMovable(false);
    // The view does not take ownership of a delegate; the parent given here deletes it.
    TBL->setItemDelegate(new TPlainCellDelegate(TBL));
    TBL->setWordWrap(true);

    OkBtn = new QPushButton(u"OK"_s, this);
    OkBtn->setObjectName(u"OkBtn"_s);
    OkBtn->setDefault(true);
    auto *CancelBtn = new QPushButton(u"Отмена"_s, this);
    CancelBtn->setObjectName(u"CancelBtn"_s);
    // With autoDefault left on, this button would take over Enter from OK while it has the focus.
    CancelBtn->setAutoDefault(false);
    auto *HelpBtn = new QPushButton(u"&Помощь"_s, this);
    HelpBtn->setObjectName(u"HelpBtn"_s);
    HelpBtn->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(TBL, 1);
    layout->addLayout(buttons);

    // The grid shows the shared table, read on its first use.
    const TdmInput::TCodeRows &rows = dmInput().CodeRows(TableName());
    TBL->setRowCount(int(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Only the displayed code is trimmed. CodeAt returns the stored text, which OkBtnClick
        // trims again for the caller.
        TBL->setItem(int(i), 0, new QTableWidgetItem(rows[i].first.trimmed()));
        TBL->setItem(int(i), 1, new QTableWidgetItem(rows[i].second));
    }
    // With an empty table there is nothing to choose; TblDblClick relies on this state too.
    OkBtn->setEnabled(!rows.empty());

    // The signals are connected after the controls are filled: adding the first items already
    // moves a combo box to index 0, which would otherwise run the handlers on a half-built dialog.
    connect(OkBtn, &QPushButton::clicked, this, &TOkvedEdDlg::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TOkvedEdDlg::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TOkvedEdDlg::HelpBtnClick);
    connect(TBL, &QTableWidget::cellDoubleClicked, this, &TOkvedEdDlg::TblDblClick);
    connect(TBL, &QTableWidget::currentCellChanged, this,
            [](int Row) { dmInput().SetCurrentRecord(TableName(), Row); });
    connect(cbSearchField, &QComboBox::currentIndexChanged, this, &TOkvedEdDlg::cbSearchFieldChange);
    connect(cbSearchType, &QComboBox::currentIndexChanged, this, &TOkvedEdDlg::cbSearchTypeChange);
    connect(cbSearch, &QComboBox::editTextChanged, this, &TOkvedEdDlg::cbSearchChange);
    connect(buSearch, &QToolButton::clicked, this, &TOkvedEdDlg::buSearchClick);
    // The way of matching applies to titles only, and the search starts on the code field.
    cbSearchType->setEnabled(false);
}

// The incoming Code only seeds m_strSelectCode and does not move the grid, which opens on the
// table's current record. A caller that wants its own code shown has to locate it first, as
// LookupOKVEDTitle does.
bool TOkvedEdDlg::Execute(TSelectKind Kind, QString &Code, QString &Title)
{
    SetSelectKind(Kind);
    SetSelectCode(Code);
    if (exec() != QDialog::Accepted)
        return false;
    Code = m_strSelectCode;
    Title = m_strSelectTitle;
    return true;
}

void TOkvedEdDlg::SetSelectKind(TSelectKind Kind)
{
    m_eSelectKind = Kind;
    setWindowTitle(u"Справочник %1"_s.arg(KindName(Kind)));
    // OKVED codes read best from the left; the short codes of the other classifiers centred.
    const Qt::Alignment codes = (Kind == skOKVED ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
    // Each row has an item in column 0 since the constructor, so item() is not null here.
    for (int row = 0; row < TBL->rowCount(); ++row)
        TBL->item(row, 0)->setTextAlignment(codes);
    FormResize();
    cbSearch->clear();
    cbSearch->addItems(m_HistoryList[m_SearchField]);
    cbSearchField->setCurrentIndex(m_SearchField);
}

// The focus moves to the search text only on a real change of type in a visible dialog; setting
// the same type again does nothing.
void TOkvedEdDlg::SetCurrentSearchType(TSearchType Type)
{
    if (m_SearchType == Type)
        return;
    m_SearchType = Type;
    if (isVisible())
        cbSearch->setFocus();
}

int TOkvedEdDlg::CurrentRow() const
{
    return dmInput().CurrentRecord(TableName());
}

// The shared record is set even when the grid has no such row; the grid then keeps its selection.
// For a valid row setCurrentCell may signal back and store the same number again, which changes
// nothing.
void TOkvedEdDlg::GoToRow(int Row)
{
    dmInput().SetCurrentRecord(TableName(), Row);
    if (Row >= 0 && Row < TBL->rowCount()) {
        TBL->setCurrentCell(Row, 0);
        TBL->scrollToItem(TBL->item(Row, 0));
    }
}

// A row outside the table, such as -1 for no record, gives an empty string. The code comes back
// untrimmed, so codes compared in Search are both in stored form.
QString TOkvedEdDlg::CodeAt(int Row) const
{
    const TdmInput::TCodeRows &rows = dmInput().CodeRows(TableName());
    return Row >= 0 && std::size_t(Row) < rows.size() ? rows[std::size_t(Row)].first : QString();
}

QString TOkvedEdDlg::TitleAt(int Row) const
{
    const TdmInput::TCodeRows &rows = dmInput().CodeRows(TableName());
    return Row >= 0 && std::size_t(Row) < rows.size() ? rows[std::size_t(Row)].second : QString();
}

void TOkvedEdDlg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // The shared record may have been moved by a look-up or another picker since the last showing,
    // so the grid is brought to it each time.
    GoToRow(CurrentRow());
    FormResize();
}

void TOkvedEdDlg::resizeEvent(QResizeEvent *Event)
{
    QDialog::resizeEvent(Event);
    FormResize();
}

// The code column takes the wider of the sample code and its header plus 16 pixels, and the titles
// get the rest less 28. With a viewport of 460 and a sample of 50 that is 66 and 460 - 66 - 28 =
// 366; qMax keeps a very narrow window from giving a negative width.
void TOkvedEdDlg::FormResize()
{
    const QFontMetrics metrics = TBL->fontMetrics();
    const int code = qMax(metrics.horizontalAdvance(KindSample(m_eSelectKind)), metrics.horizontalAdvance(u"Код"_s)) + 16;
    TBL->setColumnWidth(0, code);
    TBL->setColumnWidth(1, qMax(0, TBL->viewport()->width() - code - 28));
}

void TOkvedEdDlg::OkBtnClick()
{
    const int row = CurrentRow();
    m_strSelectCode = CodeAt(row).trimmed();
    m_strSelectTitle = TitleAt(row);
    accept();
}

void TOkvedEdDlg::TblDblClick()
{
    if (OkBtn->isEnabled())
        OkBtnClick();
}

void TOkvedEdDlg::HelpBtnClick()
{
    ShowHelpContext(kPickerHelpContext);
}

void TOkvedEdDlg::cbSearchFieldChange()
{
    const TSearchField field = TSearchField(qMax(0, cbSearchField->currentIndex()));
    // The histories are swapped while m_SearchField still names the old field, so it may be
    // updated only after this block. Before the dialog is visible there is nothing to save, as
    // SetSelectKind loads the list.
    if (field != m_SearchField && isVisible()) {
        QStringList &old = m_HistoryList[m_SearchField];
        old.clear();
        for (int i = 0; i < cbSearch->count(); ++i)
            old << cbSearch->itemText(i);
        cbSearch->clear();
        cbSearch->setEditText(QString());
        cbSearch->addItems(m_HistoryList[field]);
        // Adding items to the emptied box selects the first one and puts its text into the edit
        // line, so the line is cleared a second time.
        cbSearch->setEditText(QString());
        cbSearchChange();
    }
    m_SearchField = field;
    if (field == sfTitle) {
        cbSearchType->setEnabled(true);
        const QSignalBlocker block(cbSearchType);
        cbSearchType->setCurrentIndex(m_nSearchIndex);
        // The box lacks the by-code type, hence the + 1: index 0 is stByFirstChars, index 1 is
        // stByTitle.
        SetCurrentSearchType(TSearchType(m_nSearchIndex + 1));
    } else {
        const QSignalBlocker block(cbSearchType);
        // The box shows index 0 for codes, while m_nSearchIndex keeps the choice made for titles
        // and is restored on the way back.
        cbSearchType->setCurrentIndex(0);
        cbSearchType->setEnabled(false);
        SetCurrentSearchType(stByCode);
    }
    // Forgetting the last text makes the next press a new search even if the same text is typed.
    m_sSearchString.clear();
}

void TOkvedEdDlg::cbSearchTypeChange()
{
    if (m_SearchField != sfTitle)
        return;
    m_nSearchIndex = qMax(0, cbSearchType->currentIndex());
    SetCurrentSearchType(TSearchType(m_nSearchIndex + 1));
}

void TOkvedEdDlg::cbSearchChange()
{
    buSearch->setEnabled(!cbSearch->currentText().trimmed().isEmpty());
}

void TOkvedEdDlg::buSearchClick()
{
    const QString text = cbSearch->currentText().trimmed();
    if (text.isEmpty())
        return;
    buSearch->setEnabled(false);
    cbSearch->setEnabled(false);
    Search(text);
    buSearch->setEnabled(true);
    cbSearch->setEnabled(true);
}

// A title search walks the table in a circle from the record after the current one.
// m_strSelectCode marks where it began and C holds the code last examined; when they meet, the
// pass is over. The start is recognised by its code, not its row, so this relies on codes being
// distinct. OkBtnClick later overwrites the mark with the real choice, and after a cancel Execute
// does not pass it on.
void TOkvedEdDlg::Search(const QString &T)
{
    const int rowCount = int(dmInput().CodeRows(TableName()).size());
    QString C = CodeAt(CurrentRow());
    if (T != m_sSearchString) {
        // A new search: its text heads the history, and it starts from here.
        const int at = cbSearch->findText(T);
        if (at != 0) {
            // An older entry is removed before the text is put in front, so it is not listed
            // twice: searching C with the history A, B, C gives C, A, B.
            if (at > 0)
                cbSearch->removeItem(at);
            cbSearch->insertItem(0, T);
        }
        cbSearch->setCurrentIndex(0);
        m_sSearchString = T;
        m_strSelectCode = C;
        // C still equals the mark just set; left so, the loop would report the end before looking
        // at one record.
        C.clear();
    }
    if (m_SearchType == stByCode) {
        const int row = dmInput().LocateCode(TableName(), T);
        if (row < 0) {
            ShowMessageDialog(u"Запись с заданным кодом не найдена."_s, mdtWarning, {mdbOK}, u"Предупреждение"_s);
            return;
        }
        GoToRow(row);
        TBL->setFocus();
        return;
    }
    const QString U = T.toUpper();
    int row = CurrentRow();
    // The extra step is for the end test. With 5 rows and a start at row 3, steps 0 to 4 examine
    // rows 4, 0, 1, 2, 3, and step 5 sees that the start was reached. The starting record is thus
    // examined too, as the last one.
    for (int step = 0; step <= rowCount && rowCount > 0; ++step) {
        if (C == m_strSelectCode) {
            // A full pass ends on the record the search started from.
            GoToRow(row);
            ShowMessageDialog(u"Поиск завершен. Запись с заданным текстом не найдена."_s, mdtWarning, {mdbOK},
                              u"Предупреждение"_s);
            m_nCurrentIdent = 0;
            return;
        }
        row = (row + 1) % rowCount;
        const qsizetype P = TitleAt(row).toUpper().indexOf(U);
        C = CodeAt(row);
        // Both sides are in upper case, so letter case does not count. "trade" in "ABC Trade" is
        // at position 4, which only stByTitle accepts; stByFirstChars needs position 0.
        if (P == 0 || (P > 0 && m_SearchType == stByTitle)) {
            GoToRow(row);
            TBL->setFocus();
            return;
        }
    }
    // Reached when the table is empty or no record carries the marked code; the step limit ends
    // the walk in that case.
    ShowMessageDialog(u"Поиск завершен. Запись с заданным текстом не найдена."_s, mdtWarning, {mdbOK},
                      u"Предупреждение"_s);
    m_nCurrentIdent = 0;
}
