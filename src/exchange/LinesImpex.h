#pragma once
// Export managers that write a list of text lines into a document as
// justified paragraphs under the usual document head: the base for any text
// list, and the problem list of a variant with its period title.

#include "core/ExportManagers.h"
#include "core/StringLists.h"

#include <memory>

class TLineExportManager : public TSheetExportManager
{
public:
    explicit TLineExportManager(TKvorObject *AOwner = nullptr);
    const char *ClassName() const override { return "TLineExportManager"; }

    // The lines to write; the object of a line holds its flags (bit 0: the
    // line starts a paragraph).
    TStringList &Lines() { return *FLines; }

    // ---- operations introduced, in the class's own order ----
    // Marks the lines that start a paragraph (they begin with a blank, or
    // with a number followed by a point and more text) and trims every line.
    virtual void MarkLines(TStringList &Lines);
    // From the first marked line on: a marked line opens a justified Times
    // New Roman 10 paragraph, every line is a run of the current paragraph.
    virtual void PrintLines(IRTFDocument *Document, TStringList &Lines);

    void ExportTableToRTF(IRTFDocument *Document) override;

private:
    std::unique_ptr<TStringList> FLines;
};

class TProblemExportManager : public TLineExportManager
{
public:
    explicit TProblemExportManager(TKvorObject *AOwner = nullptr) : TLineExportManager(AOwner) {}
    const char *ClassName() const override { return "TProblemExportManager"; }

    const QString &FormsList() const { return FFormsList; }
    void SetFormsList(const QString &Value) { FFormsList = Value; }
    TKvorObject *Project() const { return FProject; }
    void SetProject(TKvorObject *Value) { FProject = Value; }

    // The document head, the statement forms that were checked (fact
    // variants) and the title "Ошибки за период с ... по ...".
    void ExportInfoToRTF(IRTFDocument *Document) override;

private:
    QString FFormsList;
    TKvorObject *FProject = nullptr;
};

// Registers the two classes with the list of export manager classes.
void RegisterLineExportManagers();
