// Journey 4: the plan of journey 2 exported as its user exports it: every
// open window into one workbook (the windows chosen in the export list, the
// file back end, the file named in the save dialog), the opening balance to a
// DOCX and an RTF document, the forecast balance appended to the DOCX, and a
// text form. The files are read from outside: openpyxl reads every sheet,
// python-docx the tables, and LibreOffice (in the run of the "libreoffice"
// label) converts the workbook and both documents to PDF.
#include "PlanJourneySteps.h"

#include "common/LibreOfficeSheets.h"
#include "exchange/ZxExcelExporters.h"
#include "exchange/ui/ExcelExportListDlgs.h"
#include "exchange/ui/TuneWordExportDlgs.h"
#include "views/DocumentDialogs.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// Runs a Python script with the system's python3 (where scripts/setup.sh
// installs openpyxl and python-docx) on the file; its output, or why not.
struct TPythonRun {
    bool Ran = false;
    QString Output;
};
TPythonRun RunPython(const QString &Script, const QStringList &Arguments)
{
    TPythonRun run;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"/usr/bin/python3"_s, QStringList{u"-c"_s, Script} + Arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        run.Output = u"python3 did not finish"_s;
        return run;
    }
    run.Output = QString::fromUtf8(process.readAll()).trimmed();
    run.Ran = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

bool PythonHas(const char *Module)
{
    return RunPython(u"import %1"_s.arg(QLatin1StringView(Module)), {}).Ran;
}

class ExportJourney : public PlanJourney
{
protected:
    void SetUp() override
    {
        PlanJourney::SetUp();
        // The desktop that would show a finished workbook stands outside the
        // program: the journey notes what it was asked to open.
        m_opener = ZxExportSeams().OpenFile;
        ZxExportSeams().OpenFile = [this](const QString &FileName) {
            opened << FileName;
            return true;
        };
        ASSERT_TRUE(m_out.isValid());
    }
    void TearDown() override
    {
        ZxExportSeams().OpenFile = m_opener;
        PlanJourney::TearDown();
    }
    QString Out(const QString &Name) const { return m_out.filePath(Name); }

    // Makes the window of that caption (its beginning) the active one.
    QWidget *Activate(const QString &Caption)
    {
        for (QMdiSubWindow *w : main->MdiArea()->subWindowList())
            if (w->windowTitle().trimmed().startsWith(Caption)) {
                main->MdiArea()->setActiveSubWindow(w);
                Idle();
                return w;
            }
        ADD_FAILURE() << "no window " << Caption.toStdString() << ": " << WindowTitles().join(u'|').toStdString();
        return nullptr;
    }
    // "Вариант" / "Экспорт в MS Word и HTML" for the active window into File;
    // Append answers the question about an existing file with "Дописать в конец".
    void ExportToDocument(const QString &File, bool Append = false)
    {
        pilot.Next(u"QFileDialog"_s, [File](QWidget *w) { TypeNameAndEnter(static_cast<QFileDialog *>(w), File); });
        if (Append)
            pilot.Next(u"QDialog"_s, [](QWidget *w) {
                EXPECT_EQ(w->objectName(), u"RewriteDlg"_s);
                for (QRadioButton *b : w->findChildren<QRadioButton *>())
                    if (b->text() == u"Дописать в конец"_s)
                        ClickIndicator(b);
                ClickButton(w, u"OK"_s);
            });
        Choose({u"Вариант"_s, u"Экспорт в MS Word и HTML"_s});
        pilot.WaitDone(20000);
        Idle();
    }

    QStringList opened;

private:
    std::function<bool(const QString &)> m_opener;
    QTemporaryDir m_out;
};

TEST_F(ExportJourney, ThePlanOfJourneyTwoGoesToAWorkbookDocumentsAndATextForm)
{
    TProject *p = nullptr;
    FillProductionPlan(p);
    if (HasFatalFailure())
        return;
    pilot.ClearSeen();

    // The documents are not opened after the export: the user unticks it once.
    pilot.Next(QString(), [](QWidget *d) {
        for (QCheckBox *box : d->findChildren<QCheckBox *>())
            if (PlainCaption(box->text()) == u"Автоматически запускать MS Word или интернет-браузер"_s &&
                box->isChecked())
                ClickIndicator(box);
        ClickButton(d, u"OK"_s);
    });
    Choose({u"Настройки"_s, u"Общие настройки экспорта документов ..."_s});
    pilot.WaitDone();

    // ---- the revenue window is to print in landscape: its export settings say so ----
    ASSERT_NE(Activate(u"Планируемая выручка от реализации продукции"_s), nullptr);
    Choose({u"Настройки"_s, u"Экспорт таблицы в MS Office ..."_s});
    Idle();
    TTuneWordExportDlg *tune = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TTuneWordExportDlg *>(w); d && d->isVisible())
            tune = d;
    ASSERT_NE(tune, nullptr);
    ASSERT_TRUE(tune->rbLandscape->isEnabled());
    ClickIndicator(tune->rbLandscape);
    ASSERT_TRUE(tune->buOK->isEnabled());
    QTest::mouseClick(tune->buOK, Qt::LeftButton);
    Idle();

    // ---- every open window into one workbook ----
    const QStringList windows = WindowTitles();
    ASSERT_GE(windows.size(), 8);
    const QString book = Out(u"План.xlsx"_s);
    int listed = 0;
    pilot.Next(u"TExcelExporListDlg"_s, [&listed](QWidget *w) {
        auto *d = static_cast<TExcelExporListDlg *>(w);
        listed = d->lbxForms->count();
        QTest::mouseClick(d->sbSelectAll, Qt::LeftButton);
        ClickIndicator(d->rbViaFile);
        QTest::mouseClick(d->buOK, Qt::LeftButton);
    });
    // The progress window shows while the windows are written; closing it stops nothing.
    pilot.Next(u"TdlgXLWait"_s, [](QWidget *) {});
    pilot.Next(u"QFileDialog"_s, [book](QWidget *w) { TypeNameAndEnter(static_cast<QFileDialog *>(w), book); });
    Choose({u"Вариант"_s, u"Экспорт в MS Excel"_s});
    pilot.WaitDone(30000);
    Idle();
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(book)) << WindowTitles().join(u'|').toStdString();
    EXPECT_EQ(opened, QStringList{book});
    EXPECT_GE(listed, 8);

    // ---- the opening balance to DOCX and RTF, the forecast balance appended to the DOCX ----
    const QString docx = Out(u"Отчётность.docx"_s), rtf = Out(u"Отчётность.rtf"_s);
    ASSERT_NE(Activate(u"Исходный баланс"_s), nullptr);
    ExportToDocument(docx);
    ASSERT_TRUE(QFileInfo::exists(docx)) << pilot.Messages().join(u'\n').toStdString();
    const qint64 first = QFileInfo(docx).size();
    ExportToDocument(rtf);
    ASSERT_TRUE(QFileInfo::exists(rtf)) << pilot.Messages().join(u'\n').toStdString();
    int tablesBefore = 0;
    const bool python = PythonHas("openpyxl") && PythonHas("docx");
    const QString countTables = u"import sys, docx\nprint(len(docx.Document(sys.argv[1]).tables))\n"_s;
    if (python)
        tablesBefore = RunPython(countTables, {docx}).Output.toInt();
    ASSERT_NE(Open<TPrimaryForm>({u"План"_s, u"Аналитический прогнозный баланс"_s}), nullptr);
    ExportToDocument(docx, true);
    EXPECT_GT(QFileInfo(docx).size(), first) << "appended";
    if (python) {
        EXPECT_GT(RunPython(countTables, {docx}).Output.toInt(), tablesBefore) << "the appended tables";
    }

    // ---- a text form of the opening balance ----
    ASSERT_NE(Activate(u"Исходный баланс"_s), nullptr);
    Idle();
    QAction *text = main->Command(QLatin1StringView("actTextExport"));
    ASSERT_NE(text, nullptr);
    // The opening balance has its text form: the command is offered.
    EXPECT_TRUE(text->isEnabled()) << "the text export is not offered for the opening balance";
    if (text->isEnabled()) {
        const QString form = Out(u"Форма.txt"_s);
        pilot.Next(QString(), [form](QWidget *w) {
            if (auto *d = qobject_cast<QFileDialog *>(w))
                TypeNameAndEnter(d, form);
            else
                ADD_FAILURE() << "text export: " << DescribeWindow(w).toStdString();
        });
        Choose({u"Вариант"_s, u"Экспорт в текстовый файл ..."_s});
        pilot.WaitDone(20000);
        Idle();
        EXPECT_TRUE(QFileInfo::exists(form)) << pilot.Messages().join(u'\n').toStdString();
    }
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();

    // ---- read from outside ----
    if (!python) {
        std::cerr << "python3-openpyxl or python3-docx is missing (scripts/setup.sh installs them): "
                     "the files were not read from outside\n";
    } else {
        // Per sheet: its name, its filled cells, its orientation, whether it
        // repeats its header rows and name columns on every page, and the
        // header captions that wrap (longer than their cell is wide, in
        // characters) in rows lower than two lines of text (24 points).
        const TPythonRun sheets = RunPython(uR"PY(
import sys, openpyxl
from openpyxl.utils import get_column_letter
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    cells = sum(1 for row in ws.iter_rows() for c in row if c.value is not None)
    width = lambda c: ws.column_dimensions[get_column_letter(c)].width or 8.43
    height = lambda r: ws.row_dimensions[r].height or 15
    areas = {(m.min_row, m.min_col): m for m in ws.merged_cells.ranges}
    cut = []
    if ws.print_title_rows:
        first, last = [int(r.strip('$')) for r in ws.print_title_rows.split(':')]
        for r in range(first, last + 1):
            for c in range(1, ws.max_column + 1):
                cell = ws.cell(r, c)
                if not isinstance(cell.value, str) or not cell.alignment.wrap_text or ' ' not in cell.value.strip():
                    continue
                m = areas.get((r, c))
                cols = range(c, (m.max_col if m else c) + 1)
                rows = range(r, (m.max_row if m else r) + 1)
                if len(cell.value) > sum(width(k) for k in cols) + 1 and sum(height(k) for k in rows) < 24:
                    cut.append(cell.coordinate + '=' + cell.value)
    print('\t'.join([ws.title, str(cells), str(ws.page_setup.orientation), str(bool(ws.print_title_rows)),
                     str(bool(ws.print_title_cols)), ' | '.join(cut), 'end']))
)PY"_s,
                                            {book});
        ASSERT_TRUE(sheets.Ran) << sheets.Output.toStdString();
        const QStringList lines = sheets.Output.split(u'\n');
        // One sheet per window, two for the two pages of the materials.
        EXPECT_EQ(lines.size(), listed + 1) << sheets.Output.toStdString();
        int landscape = 0;
        for (const QString &line : lines) {
            const QStringList f = line.split(u'\t');
            ASSERT_EQ(f.size(), 7) << line.toStdString();
            EXPECT_GT(f[1].toInt(), 0) << "an empty sheet: " << line.toStdString();
            // Only the revenue window was set to print in landscape.
            if (f[2] == u"landscape"_s) {
                ++landscape;
                EXPECT_TRUE(f[0].contains(u"ыручка"_s)) << line.toStdString();
            }
            // The two pages of the materials window and the agreements'
            // stacked tables are written as frames, which set no page set-up
            // and no print titles; every other sheet, the opening balance's
            // statutory form among them, repeats its header rows and name
            // columns.
            static const QStringList untitled{u"Матресурсы_(Количество)"_s, u"Матресурсы_(Стоимость)"_s,
                                              u"Заемное_соглашение"_s, u"Лизинговое_соглашение"_s};
            if (!untitled.contains(f[0])) {
                EXPECT_EQ(f[3], u"True"_s) << "no header rows repeated: " << line.toStdString();
                EXPECT_EQ(f[4], u"True"_s) << "no name columns repeated: " << line.toStdString();
            }
            EXPECT_TRUE(f[5].isEmpty()) << "header captions cut: " << line.toStdString();
        }
        EXPECT_EQ(landscape, 1) << sheets.Output.toStdString();
        const TPythonRun tables = RunPython(u"import sys, docx\n"
                                            "d = docx.Document(sys.argv[1])\n"
                                            "print(len(d.tables), sum(len(t.rows) for t in d.tables))\n"
                                            "print('\\n'.join(c.text for t in d.tables for r in t.rows for c in r.cells))\n"_s,
                                            {docx});
        ASSERT_TRUE(tables.Ran) << tables.Output.toStdString();
        EXPECT_GE(tables.Output.section(u' ', 0, 0).toInt(), 1) << tables.Output.toStdString();
    }
    // ---- LibreOffice opens all three and converts them to PDF ----
    if (!LibreOfficeChecksWanted()) {
        std::cerr << "LibreOffice conversions run with the libreoffice label\n";
        return;
    }
    const QString pdf = Out(u"pdf"_s);
    QString log;
    const QString failure = ConvertInLibreOffice({book, docx, rtf}, u"pdf"_s, pdf, &log);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    for (const char *name : {"book1.pdf", "book2.pdf", "book3.pdf"}) {
        const QFileInfo converted(pdf + u'/' + QLatin1StringView(name));
        EXPECT_TRUE(converted.exists() && converted.size() > 0) << name << " " << log.toStdString();
    }
}

} // namespace
