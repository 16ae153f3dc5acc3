/*
 * Builds the budget settlement window, listing the payment group and then the receipt group and
 * mapping three sub-columns to the amounts kept by the rows. Each update clears the list and
 * rebuilds it through AddItem, which wraps a row in a reflector that translates the column index.
 * One title function serves the drawn header, the caption and the export, so the sub-column
 * numbers 0 to 2 must mean the same in all of them.
 */
#include "reported/ui/BudgetForms.h"

#include "core/ViewKinds.h"
#include "reported/BudgetFamilies.h"

#include <QAction>
#include <QFontMetrics>
#include <QPainter>

using namespace Qt::StringLiterals;

QString BudgetColumnTitle(int SubColumn)
{
    switch (SubColumn) {
    case 0:
        return u"Федеральный бюджет"_s;
    case 1:
        return u"Региональный бюджет"_s;
    case 2:
        return u"Муниципальный бюджет"_s;
    default:
        return QString();
    }
}

int TIOBudgetReflector::ConvertIndex(int Idx)
{
    // Column 1 gives kBudgetFederal + 1; an index outside 0 to 2 gives -1.
    return Idx >= 0 && Idx <= 2 ? kBudgetFederal + Idx : -1;
}

TIOFactBudgetForm::TIOFactBudgetForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOEcoForm(AViewLink, AViewType, u"Расчеты с бюджетом"_s, 3, 1)
{
    PopupMenu->addSeparator();
    miCopyStr = AddMenuAction(u"Копирование данных по строке"_s, QKeySequence(Qt::CTRL | Qt::Key_K),
                              [this] { CopyRowData(); });
    miDelStr = AddMenuAction(u"Удаление данных по строке"_s, QKeySequence(), [this] { DeleteRowData(); });
    miCopyPeriod = AddMenuAction(u"Копирование по периоду"_s, QKeySequence(), [this] { CopyPeriodData(); });
    miDelPeriod = AddMenuAction(u"Удаление по периоду"_s, QKeySequence(), [this] { DeletePeriodData(); });
    OnUpdate = [this](TPrimaryForm *) { UpdateRows(); };
}

TIOFactBudgetForm::~TIOFactBudgetForm()
{
    // The handler holds this, so it is dropped before the base destructors run.
    OnUpdate = nullptr;
}

void TIOFactBudgetForm::FormCreate()
{
    SetFamilyNo(kBudgetFamilyNo);
    TIOEcoForm::FormCreate();
    SetExpandable(true);
}

void TIOFactBudgetForm::UpdateRows()
{
    TKvorHostObject *project = Project();
    RunInUpdate([&] {
        // Clearing comes before the project test, so a window without a project ends up empty.
        ClearReflectors();
        if (!project)
            return;
        for (qint16 group : {kBudgetOutGroup, kBudgetInGroup})
            if (auto *root = dynamic_cast<TKvorItem *>(project->SearchObject(kBudgetFamilyNo, group, 0)))
                ItemsToListX(root, 0);
    });
}

int TIOFactBudgetForm::AddItem(TKvorItem *AItem)
{
    return AddReflector(new TIOBudgetReflector(AItem, this));
}

void TIOFactBudgetForm::GetFixedRowCaption(int ACol, QString &S)
{
    S = BudgetColumnTitle(GetSubColumn(ACol));
}

void TIOFactBudgetForm::InitGrid()
{
    TIOEcoForm::InitGrid();
    // Room for two lines of text, since the column titles are drawn with word wrap.
    grItems->SetRowHeights(0, 2 * QFontMetrics(grItems->font()).height() + 2);
}

void TIOFactBudgetForm::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas || ARow != 0) {
        TIOEcoForm::DrawFixedRow(ACol, ARow, ARect);
        return;
    }
    if (ACol == 0) {
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, FirstColCaption());
        return;
    }
    const int m = GridMargins() / 2;
    canvas->drawText(ARect.adjusted(m, 0, -m, 0), Qt::AlignCenter | Qt::TextWordWrap,
                     BudgetColumnTitle(GetSubColumn(ACol)));
}

void TIOFactBudgetForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOEcoForm::FillExportParams(Info);
    // The callback captures nothing of the form, so it does not depend on the form's lifetime.
    Info.EIOnGetSubNames = [](TExportMaster *) {
        return QStringList{BudgetColumnTitle(0), BudgetColumnTitle(1), BudgetColumnTitle(2)};
    };
}
