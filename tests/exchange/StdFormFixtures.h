/*
 * Lets a test export a statement form without a window or a word processor and then inspect the
 * result. Open builds the variant and the export record, Show and WriteTemplate supply the rows
 * and the template files, and Export runs a form manager over them into a recording document. Open
 * has to come before Export, since it fills the record and sets the callback that hands over the
 * shown rows. The templates folder is a setting outside the fixture, so only one fixture should be
 * alive at a time.
 */
#pragma once
// A statement variant over a small catalogue, its window rows as export
// rows, templates written for the test, and an in-memory document:
//
//   StdFormFixture f;                                   // catalogue lines of its own
//   f.Open({.From = EncodeDate(2007, 1, 1), .To = EncodeDate(2008, 1, 1)});
//   f.Show(104, 0, 1230, u"Запасы");                    // a row of the window
//   f.WriteTemplate(u"B2004A", {{u"Запасы", u"", 104, 0, 1230}});
//   RecDocument *doc = f.Export(u"TFactBalanceExportManager_2004", EncodeDate(2008, 1, 1));

#include "common/RecordingDocuments.h"
#include "core/Cp1251.h"
#include "exchange/FinStdFormsExport.h"
#include "exchange/StdFormManagers.h"
#include "exchange/StdFormTemplates.h"
#include "statements/StatementFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

struct StdTemplateRow {
    QString Name;
    QString Flags;
    qint16 FamilyNo;
    qint16 GroupNo;
    qint16 IdentNo;
};

// Writes a template as the generator does: six fixed-width fields.
inline void WriteStdTemplate(const QString &Folder, const QString &Name, const std::vector<StdTemplateRow> &Rows)
{
    QByteArray data;
    // Pads to a fixed number of bytes, numbers on the left and texts on the right. Windows-1251
    // uses one byte per character, so the width also counts characters. A text must fit its width,
    // or the columns after it shift.
    auto cell = [](const QString &Text, int Width, bool Right = false) {
        QByteArray b = Cp1251::Encode(Text);
        const QByteArray pad(Width - b.size(), ' ');
        return Right ? pad + b : b + pad;
    };
    for (const StdTemplateRow &r : Rows)
        data += cell(r.Name, 60) + cell(QString(), 8) + cell(r.Flags, 8) + cell(QString::number(r.FamilyNo), 6, true)
                + cell(QString::number(r.GroupNo), 6, true) + cell(QString::number(r.IdentNo), 6, true) + "\r\n";
    QFile dbt(Folder + u'/' + Name + QStringLiteral(".DBT"));
    dbt.open(QIODevice::WriteOnly);
    dbt.write(data);
    QFile sch(Folder + u'/' + Name + QStringLiteral(".SCH"));
    sch.open(QIODevice::WriteOnly);
    // The schema gives each field's width and offset, and these must match the cells written
    // above: FLAGS starts at 60 + 8 = 68 and FAMILYNO at 68 + 8 = 76. Both files are closed when
    // the function returns, so the reader finds them complete.
    sch.write("[" + Name.toLatin1()
              + "]\r\nFILETYPE=FIXED\r\nCHARSET=ANSI\r\nFIELD1=NAME,CHAR,60,0,0\r\nFIELD2=CODE,CHAR,8,0,60\r\n"
                "FIELD3=FLAGS,CHAR,8,0,68\r\nFIELD4=FAMILYNO,NUMBER,6,0,76\r\nFIELD5=GROUPNO,NUMBER,6,0,82\r\n"
                "FIELD6=IDENTNO,NUMBER,6,0,88\r\n");
}

class StdFormFixture
{
public:
    StdFormFixture() { SetStdFormTemplatesFolder(m_dir.path()); }
    // Runs before m_dir is destroyed, so the setting no longer names the folder when it is
    // deleted.
    ~StdFormFixture() { SetStdFormTemplatesFolder(QString()); }

    void Open(const StatementVariantRecipe &Recipe)
    {
        Variant = std::make_unique<StatementVariant>(World, Recipe);
        InitExportInfo(Info);
        Info.EIProject = Variant->Project;
        Info.EIEntName = QStringLiteral("ООО \"Ромашка\"");
        Info.EITimeType = Recipe.TimeType;
        Info.EIFromTime = Recipe.From;
        // The record covers the single period at From, although the variant itself runs on to
        // Recipe.To.
        Info.EIToTime = Recipe.From;
        Info.EIRange = 1;
        Info.EIFixedCols = 2;
        Info.EIStdCols = 1;
        Info.EIPeriod = 3;
        // The two fixed columns plus the three of EIPeriod.
        Info.EIColCount = 5;
        // Called when the export collects its rows, so rows shown after Open still count. It holds
        // the fixture's address, and the rows carry names and numbers but no values.
        Info.EIOnFillBody = [this](TExportMaster *M) {
            for (const StdTemplateRow &row : Shown) {
                TExportReflector *r = M->AddExport();
                r->SetName(row.Name);
                r->SetFamilyNo(row.FamilyNo);
                r->SetGroupNo(row.GroupNo);
                r->SetIdentNo(row.IdentNo);
            }
        };
    }
    void Show(qint16 Family, qint16 Group, qint16 Ident, const QString &Name = QString())
    {
        Shown.push_back({Name, QString(), Family, Group, Ident});
    }
    void WriteTemplate(const QString &Name, const std::vector<StdTemplateRow> &Rows)
    {
        WriteStdTemplate(m_dir.path(), Name, Rows);
    }
    QString Folder() const { return m_dir.path(); }

    // The form written into a new document of the exporter.
    RecDocument *Export(const QString &Manager, TDateTime Date, std::optional<bool> ReportMode = false)
    {
        Manager_ = CreateStdFormManager(Manager, Variant ? Variant->Project : nullptr, Date, ReportMode);
        Manager_->CreateParam(Info);
        Manager_->Init(nullptr);
        Exporter.AddDocument();
        RecDocument *doc = Exporter.Docs.back().get();
        dynamic_cast<TSheetExportManager *>(Manager_.get())->ExportDocumentToRTF(doc);
        return doc;
    }
    template <class T>
    T *ManagerAs() const
    {
        // Gives null before the first Export and for a manager of another type. The next Export
        // destroys the manager this points to.
        return dynamic_cast<T *>(Manager_.get());
    }

    // Declared before Variant, which is built on it, so that it is destroyed after it.
    StatementWorld World;
    std::unique_ptr<StatementVariant> Variant;
    TExportInfoStruct Info;
    std::vector<StdTemplateRow> Shown;
    RecExporter Exporter;
    std::unique_ptr<TExportManager> Manager_;

private:
    QTemporaryDir m_dir;
};

// The tables of a document by kind, in order.
inline std::vector<RecTable *> Tables(const RecDocument *Doc)
{
    std::vector<RecTable *> tables;
    for (int i = 0; i < int(Doc->Items.size()); ++i)
        if (RecTable *t = Doc->TableAt(i))
            tables.push_back(t);
    return tables;
}
