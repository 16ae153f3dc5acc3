/*
 * Shows the problems of a project as read-only text, limited to the periods between two combo
 * boxes, and exports that text to a document. The boxes' indexes refer to m_periods, so
 * FillRangeLists must run before FillProblems. A change of the range by the user rebuilds the text
 * and stores the range, while m_filling holds back the handlers when code moves the boxes.
 * Messages from the host refresh the text, reload the project or start the export, which takes its
 * lines from the text box.
 */
#include "exchange/ui/ProblemsViews.h"

#include "core/CurrencyGuides.h"
#include "core/ExportInfos.h"
#include "core/KvorHostObjects.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "exchange/LinesImpex.h"
#include "views/IDComboBoxes.h"
#include "views/ViewRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QLabel *FormLabel(const QString &Caption, QWidget *Parent)
{
    auto *label = new QLabel(Caption, Parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

TfmProblems::TfmProblems(TViewLink *AViewLink, quint16 AViewType)
    : TPrimaryForm(AViewLink, AViewType, u"Проблемы"_s)
{
    QWidget *client = ClientArea();
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    auto *tbFR = new QWidget(client);
    tbFR->setFixedHeight(29);
    auto *row = new QHBoxLayout(tbFR);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(8);
    SpeedButton = new QPushButton(u"Весь период"_s, tbFR);
    SpeedButton->setFixedWidth(88);
    SpeedButton->setToolTip(u"Весь период"_s);
    cbStartLookUp = new TIDComboBox(tbFR);
    cbStartLookUp->setFixedWidth(127);
    cbStopLookUp = new TIDComboBox(tbFR);
    cbStopLookUp->setFixedWidth(127);
    F1 = FormLabel(u"Форма № 1"_s, tbFR);
    F2 = FormLabel(u"Форма № 2"_s, tbFR);
    F4 = FormLabel(u"Форма № 4"_s, tbFR);
    EVA = FormLabel(u"EVA"_s, tbFR);
    TaxRisk = FormLabel(u"Оценка риска налоговой проверки"_s, tbFR);
    Other = FormLabel(u"Прочие"_s, tbFR);
    PropertyLabel = FormLabel(u"Имущество и источники"_s, tbFR);
    IncomeAndExpenses = FormLabel(u"Доходы и расходы"_s, tbFR);
    for (QLabel *hidden : {IncomeAndExpenses, TaxRisk, PropertyLabel}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    row->addWidget(SpeedButton);
    row->addWidget(new QLabel(u" с "_s, tbFR));
    row->addWidget(cbStartLookUp);
    row->addWidget(new QLabel(u"  по "_s, tbFR));
    row->addWidget(cbStopLookUp);
    for (QLabel *label : {F1, F2, F4, EVA, TaxRisk, Other, PropertyLabel, IncomeAndExpenses})
        row->addWidget(label);
    row->addStretch();
    column->addWidget(tbFR);
    mmText = new QPlainTextEdit(client);
    mmText->setReadOnly(true);
    mmText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(u"MS Sans Serif"_s);
    font.setPixelSize(13);
    mmText->setFont(font);
    column->addWidget(mmText);

    connect(SpeedButton, &QPushButton::clicked, this, [this] { SpeedButtonClick(); });
    // The signal also comes when code changes the index; m_filling tells such changes from the
    // user's.
    connect(cbStartLookUp, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            cbStartLookUpChange();
    });
    connect(cbStopLookUp, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            cbStopLookUpChange();
    });
}

TfmProblems::~TfmProblems() = default;

void TfmProblems::AfterConstruction()
{
    // The project comes before the labels, because ArrangeLabels decides by m_project which of
    // them to show.
    TPrimaryForm::AfterConstruction();
    UpdateProject();
    ArrangeLabels();
    EnableFormLabels();
}

void TfmProblems::UpdateProject()
{
    m_project = Project();
    FillRangeLists();
    FillProblems();
}

void TfmProblems::ArrangeLabels()
{
    QLabel *const all[] = {F1, F2, F4, EVA, TaxRisk, Other, PropertyLabel, IncomeAndExpenses};
    // Without a project, or with one that is not a fact project, no label is shown.
    if (!m_project || !m_project->GetIsFact()) {
        for (QLabel *label : all)
            label->setVisible(false);
        return;
    }
    // The labels stand in one row; a hidden one leaves no gap.
    if (m_project->GetIsSimpleMethod()) {
        for (QLabel *label : {F1, F2, F4, EVA, TaxRisk, Other})
            label->setVisible(false);
        PropertyLabel->setVisible(true);
        IncomeAndExpenses->setVisible(true);
        return;
    }
    PropertyLabel->setVisible(false);
    IncomeAndExpenses->setVisible(false);
    if (m_project->GetProjectType() == ptFactMP) {
        EVA->setVisible(false);
        TaxRisk->setVisible(false);
    }
}

void TfmProblems::EnableFormLabels()
{
    // The number is the family looked up in ProblemsHiddenFamilies; a hidden family greys its
    // label, and a greyed label is also left out of the export's list of forms.
    const std::pair<QLabel *, quint8> groups[] = {{F1, 104},           {F2, 105},           {F4, 8},
                                                  {EVA, 126},          {IncomeAndExpenses, 127},
                                                  {PropertyLabel, 128}, {TaxRisk, 162},       {Other, 0}};
    for (const auto &[label, group] : groups)
        label->setEnabled(!ProblemsHiddenFamilies.Contains(group));
}

void TfmProblems::FillRangeLists()
{
    // Clearing and filling the boxes changes their indexes. Without the flag the handlers would
    // run on half-filled lists and store a range before RestoreProblemRange has read the saved
    // one.
    m_filling = true;
    cbStartLookUp->clear();
    cbStopLookUp->clear();
    m_periods = ProblemPeriods(m_project);
    for (const TProblemPeriod &period : m_periods.Items) {
        cbStartLookUp->AddItem(period.Caption, period.Id);
        cbStopLookUp->AddItem(period.Caption, period.Id);
    }
    int start = 0, stop = 0;
    // Sets start and stop by reference; they index m_periods, which has the same order as both
    // boxes.
    RestoreProblemRange(m_project, m_periods, start, stop);
    cbStartLookUp->setCurrentIndex(start);
    cbStopLookUp->setCurrentIndex(stop);
    // The boxes are at least 127 pixels wide and as wide as their longest
    // period name (a quarter's is wider).
    for (TIDComboBox *box : {cbStartLookUp, cbStopLookUp}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        box->setFixedWidth(std::max(127, box->sizeHint().width()));
    }
    if (QLayout *row = cbStartLookUp->parentWidget()->layout())
        row->activate();
    m_filling = false;
}

void TfmProblems::FillProblems()
{
    // With no periods both indexes are -1 and are passed on as they are.
    const TProblemText text = ProblemLines(m_project, m_periods, cbStartLookUp->currentIndex(),
                                           cbStopLookUp->currentIndex(), ProblemsHiddenPeriodChecks);
    FErrorsPresent = text.ErrorsHidden;
    FWarningsPresent = text.WarningsHidden;
    mmText->setPlainText(text.Lines.join(u'\n'));
}

void TfmProblems::StorePeriod()
{
    StoreProblemRange(m_project, m_periods, cbStartLookUp->currentIndex(), cbStopLookUp->currentIndex());
}

void TfmProblems::SpeedButtonClick()
{
    // Both ends move under the flag, so the text is built and the range stored once, after the
    // second move. With 8 periods the range becomes 0 to 7.
    m_filling = true;
    cbStartLookUp->setCurrentIndex(0);
    cbStopLookUp->setCurrentIndex(cbStopLookUp->count() - 1);
    m_filling = false;
    FillProblems();
    StorePeriod();
}

void TfmProblems::cbStartLookUpChange()
{
    RangeChanged(cbStartLookUp, cbStopLookUp);
}

void TfmProblems::cbStopLookUpChange()
{
    RangeChanged(cbStopLookUp, cbStartLookUp);
}

// Keeps start at or before stop. With a range of 2 to 4, moving the start to 6 gives 6 to 6, and
// moving the stop to 1 gives 1 to 1. Inside this method Other is the second combo box, not the
// label of the same name.
void TfmProblems::RangeChanged(TIDComboBox *Moved, TIDComboBox *Other)
{
    // The other end follows when the range would run backwards.
    if (cbStopLookUp->currentIndex() < cbStartLookUp->currentIndex()) {
        m_filling = true;
        Other->setCurrentIndex(Moved->currentIndex());
        m_filling = false;
    }
    FillProblems();
    StorePeriod();
}

std::unique_ptr<TProblemExportManager> TfmProblems::CreateProblemExportManager()
{
    auto manager = std::make_unique<TProblemExportManager>();
    manager->SetProject(m_project);
    // The lines come from the window, so the document gets the text last filled for the chosen
    // range.
    for (const QString &line : mmText->toPlainText().split(u'\n'))
        manager->Lines().Add(line);
    // The analysis period is no field of this document's head.
    TProblemExportManager *m = manager.get();
    // The handlers are kept inside the manager itself, so they capture a plain pointer; it is
    // valid as long as they are.
    manager->OnModifyHeaderFieldsList = [m](TSheetExportManager *Sender, TStringList &List) {
        m->DoModifyHeaderFieldsList(Sender, List);
    };
    manager->OnModifyTotalLineCount = [m](TSheetExportManager *Sender, int &Count) {
        m->DoModifyTotalLineCount(Sender, Count);
    };
    QStringList captions;
    // The enabled state set by EnableFormLabels decides here, not the visibility.
    for (QLabel *label : {F1, F2, F4, EVA, TaxRisk, PropertyLabel, IncomeAndExpenses, Other})
        if (label->isEnabled())
            captions << label->text();
    manager->SetFormsList(ProblemFormsList(captions));
    return manager;
}

bool TfmProblems::ExportToDocument(bool Restart, IRTFExport *Document)
{
    m_bRestartExport = Restart;
    TExportInfoStruct info;
    InitExportInfo(info);
    FillExportInfo(info, Document, nullptr);
    info.EICheckBreak = Restart ? 1 : 0;
    info.EILandscape = Landscape();
    info.EIColsOnPage = ColumnsPerPage();
    info.EIFormID = ViewType();
    const int start = cbStartLookUp->currentIndex();
    const int stop = cbStopLookUp->currentIndex();
    // Both ends count: indexes 2 to 5 make a range of 4 periods. With empty lists the index is -1
    // and the period fields keep what they had.
    if (start >= 0 && stop >= 0) {
        info.EIFromTime = cbStartLookUp->GetID(start);
        info.EIToTime = cbStopLookUp->GetID(stop);
        info.EIRange = stop - start + 1;
    }
    // The manager is freed on every path, also when the export fails.
    std::unique_ptr<TProblemExportManager> manager = CreateProblemExportManager();
    manager->CreateParam(info);
    manager->Init(nullptr);
    manager->ExportToWord();
    return true;
}

bool TfmProblems::HandleMessage(TMessage &M)
{
    // VmUpdateGrid rebuilds only the text, VmProblemsChanged also the greyed labels, and
    // VmAttached and VmUpdateView read the project and its periods again.
    switch (M.Msg) {
    case VmUpdateGrid:
        FillProblems();
        return true;
    case VmAttached:
    case VmUpdateView:
        UpdateProject();
        return true;
    case VmProblemsChanged:
        EnableFormLabels();
        FillProblems();
        return true;
    case VmExportToWord:
        // WParam other than zero asks for a restart and LParam carries the document pointer; a
        // result of 0 means the export was done.
        M.Result = ExportToDocument(M.WParam != 0, reinterpret_cast<IRTFExport *>(M.LParam)) ? 0 : 1;
        return true;
    default:
        return TPrimaryForm::HandleMessage(M);
    }
}
