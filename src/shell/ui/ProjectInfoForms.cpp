/*
 * Shows the description of a plan or fact variant together with the user's notes and a linked Word
 * document, and hands changes back. ShowProjectInfo and ShowVarInfo have DescribeVariant fetch the
 * record and adapt it for display; ShowInfoOfKind picks the window, and Execute fills it and runs
 * it. Document actions go through ExecuteComment and take effect while the window is open, so the
 * path is handed back even on Close, whereas notes need OK. A read-only window hands back neither.
 */
#include "shell/ui/ProjectInfoForms.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/HelpContexts.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/PeriodCaptions.h"
#include "shell/AttachedDocuments.h"
#include "shell/ClassifierTables.h"
#include "shell/ProjectFiles.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/UserDataFolders.h"
#include "shell/ui/VariantDlgs.h"
#include "views/PanelStyles.h"
#include "views/WindowServices.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPlanInfoHelp = 10254;

// An information panel: word-wrapping text on the tooltip colour with a sunken edge.
QLabel *InfoPanel(QWidget *parent)
{
    auto *panel = new QLabel(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::ToolTipBase);
    panel->setForegroundRole(QPalette::ToolTipText);
    panel->setWordWrap(true);
    panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    panel->setMinimumWidth(260);
    ApplyThemedPanelStyle(panel, true);
    return panel;
}

// Appends a caption and its panel below the rows already there. The grid must be set on a widget
// first, since both take its parent widget as theirs. An empty QGridLayout already reports one
// row, so the first pair lands in row 1.
QLabel *AddRow(QGridLayout *grid, const QString &caption, QLabel *&label)
{
    const int row = grid->rowCount();
    label = new QLabel(caption, grid->parentWidget());
    QLabel *panel = InfoPanel(grid->parentWidget());
    grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(panel, row, 1);
    return panel;
}

QLabel *AddRow(QGridLayout *grid, const QString &caption)
{
    QLabel *label = nullptr;
    return AddRow(grid, caption, label);
}

QString Capitalised(QStringView Name)
{
    return Name.isEmpty() ? QString() : Name.left(1).toString().toUpper() + Name.mid(1).toString();
}

// " <name> <year> г." of a period date already moved to its own period.
QString PeriodText(TTimeType TimeType, TDateTime Date, bool First)
{
    // The name tables are read from index 1. May gives quarter (5 - 1) / 3 + 1 = 2, and a yearly
    // interval leaves the name empty, so the year stands alone. First selects the genitive, which
    // the "С:" row needs.
    int year = 0, month = 0, day = 0;
    DecodeDate(Date, year, month, day);
    QString name;
    if (TimeType == ttQUARTER)
        name = (First ? QuarterNamesGenitive : QuarterNames)[(month - 1) / 3 + 1].toString();
    else if (TimeType == ttMONTH)
        name = Capitalised((First ? MonthNamesGenitive : MonthNames)[month]);
    return u' ' + (name.isEmpty() ? QString() : name + u' ') + QString::number(year) + u" г."_s;
}

// The dates of a variant name the day after each period; the window shows
// the period itself, one period earlier.
TDateTime PeriodBack(TTimeType TimeType, TDateTime Date)
{
    // A quarterly variant whose stored date is 1 April 2024 comes back as 1 January 2024 and is
    // shown as the first quarter of 2024. An interval other than these three leaves the date as it
    // is.
    switch (TimeType) {
    case ttYEAR: return IncMonth(Date, -12);
    case ttQUARTER: return IncMonth(Date, -3);
    case ttMONTH: return IncMonth(Date, -1);
    default: return Date;
    }
}

// Shifts the record in place, so it must run once per record: a second call would move both ends
// another period back. PrjBegWorkDate is not shifted.
void MovePeriodsBack(TProjectCreateStruct &P)
{
    P.PrjFromTime = PeriodBack(P.PrjTimeType, P.PrjFromTime);
    P.PrjToTime = PeriodBack(P.PrjTimeType, P.PrjToTime);
}

void FillCurrency(const TProjectCreateStruct &P, TCurrencyInfoStruct &Currency)
{
    // Needs the currency code and scale in P, so the record must be filled before this call.
    KvorInitCurrencyInfoStruct(&Currency);
    Currency.CurrencyName = GetCurrencyNameByCode(P.PrjCurrencyCode);
    Currency.ScaledCurrencyName = GetScaledCurrencyNameByCode(P.PrjCurrencyCode, P.PrjScaleValue);
}

// The flags are single letters and case counts: 'E' and 'e' are two different flags.
bool HasFlag(const TProjectCreateStruct &P, QChar Letter)
{
    return P.PrjFlags.Get().contains(Letter);
}

} // namespace

// ---- TfmPlanInfo -------------------------------------------------------------------------------

TfmPlanInfo::TfmPlanInfo(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(u"Информация о плановом варианте"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    // Ties the window to its size hint, so it shrinks or grows when FillForm hides or shows rows;
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    pcInfo = new QTabWidget(this);
    tsInfo = new QWidget(pcInfo);
    auto *info = new QVBoxLayout(tsInfo);

    gbEnterprise = new QGroupBox(u" Предприятие "_s, tsInfo);
    auto *enterprise = new QVBoxLayout(gbEnterprise);
    paEntName = InfoPanel(gbEnterprise);
    enterprise->addWidget(paEntName);
    info->addWidget(gbEnterprise);

    auto *gbVariant = new QGroupBox(tsInfo);
    auto *variant = new QGridLayout(gbVariant);
    variant->setColumnStretch(1, 1);
    paVarName = AddRow(variant, u"Название варианта:\n(идентификатор)"_s);
    paActivity = AddRow(variant, u"Вид деятельности:"_s);
    paOKVED = AddRow(variant, u"ОКВЭД:"_s);
    // Stays hidden unless FillForm meets a plan variant whose activity code maps to etAGRO.
    paECXN = AddRow(variant, u"Переход на ЕСХН:"_s, lbECXN);
    lbECXN->hide();
    paECXN->hide();
    info->addWidget(gbVariant);

    auto *boxes = new QHBoxLayout;
    gbPeriod = new QGroupBox(u" Период планирования "_s, tsInfo);
    auto *period = new QGridLayout(gbPeriod);
    period->setColumnStretch(1, 1);
    paTimeType = AddRow(period, u"Интервал:"_s);
    paFrom = AddRow(period, u"С:"_s);
    paTo = AddRow(period, u"По:"_s);
    paBegWork = AddRow(period, u"Начало работы:"_s, lbBegWork);
    boxes->addWidget(gbPeriod);
    gbCurrency = new QGroupBox(u" Денежная единица "_s, tsInfo);
    auto *currency = new QGridLayout(gbCurrency);
    currency->setColumnStretch(1, 1);
    paCurrency = AddRow(currency, u"Валюта:"_s);
    paScale = AddRow(currency, u"Масштаб:"_s);
    boxes->addWidget(gbCurrency);
    info->addLayout(boxes);

    auto *basic = new QGridLayout;
    basic->setColumnStretch(1, 1);
    info->addLayout(basic);
    lbBasic = new QLabel(u"Базовый вариант:"_s, tsInfo);
    paBasic = InfoPanel(tsInfo);
    basic->addWidget(lbBasic, 0, 0);
    basic->addWidget(paBasic, 0, 1);

    pnPlan = new QWidget(tsInfo);
    auto *plan = new QGridLayout(pnPlan);
    plan->setContentsMargins(0, 0, 0, 0);
    plan->setColumnStretch(1, 1);
    paLiquidation = AddRow(plan, u"Ликвидация в конце прогнозного периода:"_s);
    paWithoutProject = AddRow(plan, u"Вариант \"без проекта\":"_s, lbWithoutProject);
    info->addWidget(pnPlan);
    info->addStretch(1);
    pcInfo->addTab(tsInfo, u"Информация"_s);

    tsNotes = new QWidget(pcInfo);
    auto *notes = new QVBoxLayout(tsNotes);
    auto *notesLabel = new QLabel(u"Примечания Пользователя:"_s, tsNotes);
    meNotes = new QPlainTextEdit(tsNotes);
    notesLabel->setBuddy(meNotes);
    notes->addWidget(notesLabel);
    notes->addWidget(meNotes, 1);
    pcInfo->addTab(tsNotes, u"Примечания"_s);
    layout->addWidget(pcInfo, 1);

    actLinkDoc = new QAction(u"Подключить документ MS Word"_s, this);
    actLinkDoc->setStatusTip(u"Подключить существующий документ MS Word"_s);
    actLinkDoc->setToolTip(actLinkDoc->statusTip());
    actNewDoc = new QAction(u"Создать документ MS Word"_s, this);
    actUnlinkDoc = new QAction(u"Удалить ссылку на документ"_s, this);
    actOpenDoc = new QAction(u"Документ"_s, this);
    actOpenDoc->setToolTip(u"Открыть документ MS Word"_s);
    pmDocument = new QMenu(this);
    pmDocument->setToolTipsVisible(true);
    pmDocument->addAction(actLinkDoc);
    pmDocument->addAction(actNewDoc);
    pmDocument->addSeparator();
    pmDocument->addAction(actUnlinkDoc);

    auto *bar = new QHBoxLayout;
    buMenu = new QToolButton(this);
    buMenu->setArrowType(Qt::DownArrow);
    buMenu->setToolTip(u"Документ MS Word"_s);
    buDocument = new QPushButton(actOpenDoc->text(), this);
    buDocument->setToolTip(actOpenDoc->toolTip());
    buDocument->setAutoDefault(false);
    OKBtn = new QPushButton(u"OK"_s, this);
    // OK waits for the first edit of the notes. Until then Close is the default button, and the
    // other push buttons have autoDefault off so that they do not take over Enter when they get
    // the focus.
    OKBtn->setEnabled(false);
    OKBtn->setAutoDefault(false);
    CloseBtn = new QPushButton(u"Закрыть"_s, this);
    CloseBtn->setDefault(true);
    HelpBtn = new QPushButton(u"Помощь"_s, this);
    HelpBtn->setAutoDefault(false);
    bar->addWidget(buMenu);
    bar->addWidget(buDocument);
    bar->addStretch(1);
    bar->addWidget(OKBtn);
    bar->addWidget(CloseBtn);
    bar->addWidget(HelpBtn);
    layout->addLayout(bar);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelpContext(kPlanInfoHelp); });
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [] { ShowHelpContext(kPlanInfoHelp); });
    connect(buDocument, &QPushButton::clicked, actOpenDoc, &QAction::trigger);
    connect(buMenu, &QToolButton::clicked, this,
            [this] { pmDocument->popup(buDocument->mapToGlobal(buDocument->rect().bottomLeft())); });
    connect(actLinkDoc, &QAction::triggered, this, [this] { DocOperation(atLinkDoc); });
    connect(actNewDoc, &QAction::triggered, this, [this] { DocOperation(atNewDoc); });
    connect(actOpenDoc, &QAction::triggered, this, &TfmPlanInfo::OpenDoc);
    connect(actUnlinkDoc, &QAction::triggered, this, &TfmPlanInfo::UnlinkDoc);
    connect(meNotes, &QPlainTextEdit::textChanged, this, &TfmPlanInfo::NotesChanged);
    connect(pcInfo, &QTabWidget::currentChanged, this, [this](int Index) {
        if (pcInfo->widget(Index) == tsNotes)
            meNotes->setFocus();
    });
    // Keeps the button in step with the action it triggers; otherwise it could look enabled while
    // the disabled action ignored the click.
    connect(actOpenDoc, &QAction::changed, this, [this] { buDocument->setEnabled(actOpenDoc->isEnabled()); });
}

TfmPlanInfo::~TfmPlanInfo() = default;

void TfmPlanInfo::SetWordDocName(const QString &Value)
{
    if (Value == FWordDocName)
        return;
    // The path is kept trimmed, so one made of blanks counts as no document.
    FWordDocName = Value.trimmed();
    FPathNotEmpty = !FWordDocName.isEmpty();
}

bool TfmPlanInfo::Execute(const TProjectCreateStruct &P, TAddProjectInfo &PrjInfo)
{
    // Has to come first: it sets FSubVarNum and FReadOnly, which RefreshDocName and UpdateActions
    // read.
    FillForm(P, PrjInfo);
    RefreshDocName();
    if (FReadOnly) {
        OKBtn->setDefault(false);
        OKBtn->hide();
        OKBtn->setEnabled(false);
        CloseBtn->setDefault(true);
    }
    CentreOnScreen(this);
    const bool accepted = exec() == QDialog::Accepted;
    FCommentServer.reset();
    // A read-only window leaves PrjInfo untouched, so the caller finds no difference to store.
    if (FReadOnly)
        return accepted;
    if (accepted)
        PrjInfo.Notes = meNotes->toPlainText();
    // Handed back on Close as well: linking, creating or unlinking a document has already happened
    // by then, and Close does not undo it.
    PrjInfo.WordDocName = FWordDocName;
    return accepted;
}

void TfmPlanInfo::FillForm(const TProjectCreateStruct &P, const TAddProjectInfo &Info)
{
    {
        // Filling the memo is no edit of the user's.
        const QSignalBlocker blocker(meNotes);
        meNotes->setPlainText(Info.Notes);
    }
    SetWordDocName(Info.WordDocName);
    // A number of zero or more makes the document actions ask the program for the path by that
    // number; with a negative one the window works with FWordDocName alone.
    FSubVarNum = P.PrjVarNum;
    FNewProject = P.PrjVarNum == kUnsetRecordValue;
    FReadOnly = WordBoolToBool(P.PrjReadOnly);
    meNotes->setReadOnly(FReadOnly);

    const bool isPlan = !WordBoolToBool(P.PrjIsFact);
    if (isPlan) {
        if (CalcTypeFromActivityCode(P.PrjEntType) == etAGRO) {
            lbECXN->show();
            paECXN->show();
            // Two flags give three answers: without 'E' there was no change of tax regime, 'E'
            // with 'e' puts it at the start of planning, and 'E' alone puts it before.
            if (!HasFlag(P, u'E'))
                paECXN->setText(u" нет"_s);
            else if (HasFlag(P, u'e'))
                paECXN->setText(u" c начала планирования"_s);
            else
                paECXN->setText(u" до начала планирования"_s);
        }
        // Plan variants of other project types keep the title set in the constructor.
        if (P.PrjProjectType == ptInvestOld)
            setWindowTitle(u"Информация об инвестиционном проекте для действующего предприятия"_s);
        else if (P.PrjProjectType == ptInvestNew)
            setWindowTitle(u"Информация об инвестиционном проекте для нового предприятия"_s);
        if (P.PrjUnionStatus == 0) {
            paLiquidation->setText(HasFlag(P, u'l') ? u" предусмотрена"_s : u" не предусмотрена"_s);
            const bool withoutProject = P.PrjProjectType == ptInvestOld;
            lbWithoutProject->setVisible(withoutProject);
            paWithoutProject->setVisible(withoutProject);
            if (withoutProject)
                paWithoutProject->setText(P.PrjBasisPlanVar == kUnsetRecordValue ? u" не задан"_s : u" "_s);
        }
    }

    paEntName->setText(u' ' + P.PrjEntName.Get());
    paVarName->setText(u' ' + P.PrjPrjName.Get());

    const bool begWork = HasFlag(P, u'j');
    lbBegWork->setVisible(begWork);
    paBegWork->setVisible(begWork);
    if (begWork) {
        int year = 0, month = 0, day = 0;
        DecodeDate(P.PrjBegWorkDate, year, month, day);
        // qBound keeps the index inside the twelve names even for a month outside 1 to 12; a 0
        // would read entry 1.
        paBegWork->setText(u' ' + Capitalised(MonthNames[qBound(1, month, 12)]) + u' ' + QString::number(year) +
                           u" г."_s);
    }

    const QString okved = P.PrjOKVEDCode.Get();
    paOKVED->setText(okved.isEmpty() ? u" не задан"_s
                                     : u' ' + okved + u" - "_s + GetClassifierTitle(u"OKVED"_s, okved));
    paActivity->setText(u' ' + GetActivityName(P.PrjEntType));

    static const QString timeTypes[] = {QString(), u"Год"_s, u"Квартал"_s, u"Месяц"_s};
    // The type's value is the index, so the order of the names must follow TTimeType up to
    // ttMONTH. Index 0 and values above ttMONTH give a blank.
    paTimeType->setText(u' ' + (P.PrjTimeType <= ttMONTH ? timeTypes[P.PrjTimeType] : QString()));
    // Both dates are expected to be moved back already, as DescribeVariant does; raw dates would
    // be shown one period too late.
    paFrom->setText(PeriodText(P.PrjTimeType, P.PrjFromTime, true));
    paTo->setText(PeriodText(P.PrjTimeType, P.PrjToTime, false));

    const bool noBasic = P.PrjBasicProject == kUnsetRecordValue;
    paBasic->setText(noBasic ? u" не задан"_s : u" "_s);
    lbBasic->setVisible(noBasic);
    paBasic->setVisible(noBasic);

    // Reserved is untyped, so a caller must put either a TCurrencyInfoStruct or null there. Null
    // leaves the currency and scale panels empty.
    if (const auto *currency = static_cast<const TCurrencyInfoStruct *>(P.Reserved)) {
        paCurrency->setText(u' ' + currency->CurrencyName);
        paScale->setText(u' ' + currency->ScaledCurrencyName);
    }
}

void TfmPlanInfo::RefreshDocName()
{
    // For a numbered variant the path is looked up again through a local copy, so a failed lookup
    // keeps the path the window had. The actions are updated either way, since they depend on
    // whether a path is present.
    if (FSubVarNum >= 0) {
        try {
            QString name = FWordDocName;
            GetVarInfoDocName(FSubVarNum, name);
            SetWordDocName(name);
        } catch (const Exception &e) {
            ShowError(e.Message());
        }
    }
    UpdateActions();
}

void TfmPlanInfo::UpdateActions()
{
    // A held comment server means that an action is under way, and it blocks all document actions.
    // Opening and unlinking also need a path, while linking and creating need a variant that may
    // be changed.
    const bool idle = !FCommentServer;
    actLinkDoc->setEnabled(idle && !FReadOnly);
    actNewDoc->setEnabled(idle && !FReadOnly);
    buMenu->setEnabled(idle && !FReadOnly);
    actOpenDoc->setEnabled(idle && !FWordDocName.isEmpty());
    actUnlinkDoc->setEnabled(actOpenDoc->isEnabled());
    buDocument->setEnabled(actOpenDoc->isEnabled());
}

void TfmPlanInfo::DocOperation(TActionType Action, const QString &Path)
{
    TCommentRec rec;
    rec.ProjectID = FSubVarNum;
    rec.ActionType = Action;
    // The panel texts begin with a blank added for display. Trimming gives back the bare names,
    // from which ExecuteComment builds the suggested name of a new document.
    rec.EntName = paEntName->text().trimmed();
    rec.VarName = paVarName->text().trimmed();
    rec.DocPath = Path;
    try {
        // Null means that the user cancelled or no document was created; the window then keeps its
        // path.
        FCommentServer = ExecuteComment(rec);
    } catch (const Exception &e) {
        FCommentServer.reset();
        ShowError(e.Message());
    }
    // Nothing watches the document once it is open: the window takes its
    // path and is free for the next action at once.
    if (FCommentServer && (Action == atOpenDoc || FCommentServer->DocSaved()))
        SetWordDocName(FCommentServer->DocPath());
    // Must come before RefreshDocName: UpdateActions would otherwise still find a server and leave
    // the document buttons disabled.
    FCommentServer.reset();
    RefreshDocName();
}

void TfmPlanInfo::OpenDoc()
{
    QString path;
    // A numbered variant is asked for its path at the moment of opening, so the path shown by the
    // window may be older than the one used here.
    if (FSubVarNum >= 0) {
        try {
            path = GetVarInfo(FSubVarNum);
        } catch (const Exception &e) {
            ShowError(e.Message());
            return;
        }
    } else {
        path = FWordDocName;
    }
    // An empty path and a file that no longer exists are treated alike: the user is warned and the
    // link is dropped, so that the next click does not run into the same missing file.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowWarning(u"Файл был удален или переименован!"_s);
        UnlinkDoc();
        return;
    }
    DocOperation(atOpenDoc, path);
}

void TfmPlanInfo::UnlinkDoc()
{
    if (FSubVarNum >= 0) {
        try {
            // The stored link goes first. If deleting it fails, the window keeps its path too, and
            // the two do not drift apart.
            DeleteVarInfo(FSubVarNum);
        } catch (const Exception &e) {
            ShowError(e.Message());
            return;
        }
    }
    SetWordDocName(QString());
    RefreshDocName();
}

void TfmPlanInfo::NotesChanged()
{
    // The visibility test ignores changes made before the window is on screen. After the first
    // edit OK is enabled and becomes the default, so later edits have nothing to do; typing the
    // old text back does not disable it again.
    if (isVisible() && !OKBtn->isEnabled() && !FReadOnly) {
        OKBtn->setEnabled(true);
        OKBtn->setDefault(true);
    }
}

// ---- TfmFactInfo -------------------------------------------------------------------------------

TfmFactInfo::TfmFactInfo(QWidget *parent) : TfmPlanInfo(parent)
{
    setWindowTitle(u"Информация о варианте по факту"_s);
    gbPeriod->setTitle(u" Период анализа "_s);
    // Hiding the container covers the rows for liquidation and the variant without a project at
    // once, whatever visibility they have themselves.
    pnPlan->hide();
    // The credit organisation has no place on the window.
    lbBasic->setText(u"Кредитная организация:"_s);
    lbBasic->hide();
    paBasic->hide();
}

// ---- document actions --------------------------------------------------------------------------

bool AskNewDocNameFrom(QString Name, QString &Path)
{
    static const QString invalid = u"/<>\"?*|"_s;
    // A name is reworked when it contains one of these characters, so "План 1/2" goes through
    // MakeValidFileName and "План 1" is offered as it stands.
    if (std::any_of(Name.cbegin(), Name.cend(), [](QChar c) { return invalid.contains(c); }))
        MakeValidFileName(Name);
    const auto &ask = ProjectManagerServices().AskNewDocName;
    // Starts as the suggested name and is replaced by the user's choice. Path is written on
    // success alone; a callback that is not set counts as a cancel.
    QString path = Name;
    if (!ask || !ask(path))
        return false;
    Path = path;
    return true;
}

bool AskExistingDoc(QString &Path)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Both spellings are listed for platforms where name filters distinguish upper and lower case.
    dialog.setNameFilters({u"Документы MS Word (*.doc *.docx *.DOC *.DOCX)"_s});
    SetRussianFileDialogLabels(dialog);
    try {
        dialog.setDirectory(GetDocumentsFolder());
    } catch (const Exception &) {
        // The dialog starts where it would anyway.
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Path = QFileInfo(files.front()).absoluteFilePath();
    QApplication::restoreOverrideCursor();
    return true;
}

// Runs one document action and hands the caller the server that did it. Questions to the user come
// before the server is created, so a cancel leaves nothing behind. Exceptions are not caught here;
// DocOperation reports them.
std::unique_ptr<TCommentServer> ExecuteComment(const TCommentRec &Rec)
{
    QString path;
    switch (Rec.ActionType) {
    case atNewDoc: {
        // For an enterprise "Завод" and a variant "План 1" the suggested name is "Завод-План 1".
        if (!AskNewDocNameFrom(Rec.EntName + u'-' + Rec.VarName, path))
            return nullptr;
        auto server = std::make_unique<TCommentServer>(Rec);
        if (!server->NewDocument(path))
            return nullptr;
        return server;
    }
    case atOpenDoc: {
        auto server = std::make_unique<TCommentServer>(Rec);
        // No question here: the path has to be in Rec already, where OpenDoc puts it through
        // DocOperation.
        server->OpenDocument();
        return server;
    }
    case atLinkDoc: {
        if (!AskExistingDoc(path))
            return nullptr;
        auto server = std::make_unique<TCommentServer>(Rec);
        server->AttachDocument(path);
        return server;
    }
    }
    return nullptr;
}

// ---- showing the windows -----------------------------------------------------------------------

bool ShowPlanInfo(const TProjectCreateStruct *P, TAddProjectInfo *Info)
{
    if (!P || !Info)
        return false;
    TfmPlanInfo window(QApplication::activeWindow());
    return window.Execute(*P, *Info);
}

bool ShowFactInfo(const TProjectCreateStruct *P, TAddProjectInfo *Info)
{
    if (!P || !Info)
        return false;
    TfmFactInfo window(QApplication::activeWindow());
    // Set before Execute, which is possible because FillForm replaces the title for plan variants
    // alone.
    if (P->PrjProjectType == ptFactMP)
        window.setWindowTitle(window.windowTitle() + u" (субъект малого предпринимательства)"_s);
    return window.Execute(*P, *Info);
}

namespace {

// The description of a variant as the windows show it: its record with the
// periods moved back and Reserved pointing at Currency.
void DescribeVariant(TKvorObject *Description, TProjectCreateStruct &Record, TCurrencyInfoStruct &Currency)
{
    // The order matters: AskParam fills the prepared record, FillCurrency reads its codes, and the
    // shift of the periods comes last and once. Record keeps a plain pointer to Currency, so
    // Currency must live as long as Record is shown.
    KvorInitProjectCreateStruct(&Record);
    Description->AskParam(&Record);
    FillCurrency(Record, Currency);
    Record.Reserved = &Currency;
    MovePeriodsBack(Record);
}

bool ShowInfoOfKind(const TProjectCreateStruct &Record, TAddProjectInfo &Info)
{
    return WordBoolToBool(Record.PrjIsFact) ? ShowFactInfo(&Record, &Info) : ShowPlanInfo(&Record, &Info);
}

} // namespace

void ShowProjectInfo(TProject *AProject)
{
    if (!AProject)
        return;
    TProjectCreateStruct record;
    TCurrencyInfoStruct currency;
    DescribeVariant(AProject, record, currency);

    TAddProjectInfo info;
    info.Notes = AProject->Notes();
    // A single blank stands for no notes. It is cleared before the copy for comparison is taken,
    // so pressing OK on a blank memo compares empty with empty and does not mark the variant as
    // modified.
    if (info.Notes == u" ")
        info.Notes.clear();
    info.WordDocName = AProject->WordDocumentName();
    const TAddProjectInfo before = info;

    const bool accepted = ShowInfoOfKind(record, info);
    bool changed = false;
    if (accepted && info.Notes != before.Notes) {
        AProject->SetInfo(&info.Notes, 606, 0, 0);
        changed = true;
    }
    // Does not depend on accepted, unlike the notes: a document linked before the window was
    // closed is stored as well.
    if (info.WordDocName != before.WordDocName) {
        AProject->SetInfo(&info.WordDocName, 611, 0, 0);
        changed = true;
    }
    // Notes and the document go into the variant file: the variant now has
    // something to save, so that closing it asks before they are lost.
    if (changed)
        AProject->SetModified(true);
}

void ShowVarInfo(TVarDesc *Desc)
{
    if (!Desc)
        return;
    TProjectCreateStruct record;
    TCurrencyInfoStruct currency;
    DescribeVariant(Desc, record, currency);
    // Set after DescribeVariant, because AskParam fills the record and could overwrite it. Info
    // starts empty and is dropped afterwards: the window shows no notes here, but it can still
    // find the document by the variant's number.
    record.PrjReadOnly = BoolToWordBool(true);
    TAddProjectInfo info;
    ShowInfoOfKind(record, info);
}

void ShowCurrentProjectInfo(TProjectManager *Manager)
{
    // Without a manager or an open project the command does nothing and gives no message.
    if (Manager && Manager->CurrentProject())
        ShowProjectInfo(Manager->CurrentProject());
}
