/*
 * Writes a list of text lines to an RTF document as justified paragraphs, and adds a data note and
 * a period title for the problem export. The lines are handled in two passes: the first stores
 * paragraph starts as a bit in each line's object value and trims the text, the second opens a
 * paragraph at each mark and adds unmarked lines to the current one. The second pass depends on
 * the marks of the first.
 */
#include "exchange/LinesImpex.h"

#include "core/DocumentLibraries.h"
#include "core/Exceptions.h"
#include "core/ExportManagers.h"
#include "core/KvorObjects.h"
#include "core/PeriodCaptions.h"

using namespace Qt::StringLiterals;

namespace {

constexpr intptr_t kStartsParagraph = 0x01;

}  // namespace

TLineExportManager::TLineExportManager(TKvorObject *AOwner)
    : TSheetExportManager(AOwner), FLines(std::make_unique<TStringList>())
{
}

void TLineExportManager::ExportTableToRTF(IRTFDocument *Document)
{
    if (!FLines)
        return;
    // This changes the manager's own list, not a copy: after an export its lines are trimmed and
    // flagged.
    MarkLines(*FLines);
    PrintLines(Document, *FLines);
}

void TLineExportManager::MarkLines(TStringList &Lines)
{
    for (int i = 0; i < Lines.Count(); ++i) {
        const QString line = Lines.Strings(i);
        // Starting from the stored value keeps other bits, and keeps the mark of an indented line
        // if the pass runs again after its blank has been trimmed away.
        intptr_t flags = Lines.Objects(i);
        // The test needs the untrimmed line, since the leading blank is the sign of a new
        // paragraph.
        if (!line.isEmpty() && line.at(0) == u' ')
            flags |= kStartsParagraph;
        const QString trimmed = line.trimmed();
        qsizetype digits = 0;
        while (digits < trimmed.size() && trimmed.at(digits).isDigit())
            ++digits;
        // "12. text" opens a paragraph; "12." alone does not.
        if (digits > 0 && digits < trimmed.size() - 1 && trimmed.at(digits) == u'.')
            flags |= kStartsParagraph;
        Lines.SetStrings(i, trimmed);
        Lines.SetObject(i, flags);
    }
}

void TLineExportManager::PrintLines(IRTFDocument *Document, TStringList &Lines)
{
    const char *place = "TLineExportManager.PrintLines";
    CheckExport(Document != nullptr, place);
    TRTFPtr<IRTFParagraph> paragraph;
    for (int i = 0; i < Lines.Count(); ++i) {
        if (Lines.Objects(i) & kStartsParagraph) {
            paragraph = Need(Document->AddParagraph(), place);
            paragraph->SetBold(false);
            paragraph->SetHorzAlignment(rhaJustified);
            paragraph->SetFirstLineIndent(1.0);
            paragraph->SetSpaceBefore(0);
            paragraph->SetSpaceAfter(0.2);
            paragraph->SetFontName(u"Times New Roman"_s);
            paragraph->SetFontSize(10);
        }
        if (!paragraph)
            continue;  // lines before the first paragraph mark are left out
        // Each line becomes a separate text of the open paragraph: " First", "second", "3. third"
        // give two paragraphs, the first holding two texts.
        SetRTFText(Need(paragraph->AddText(), place).Get(), Lines.Strings(i));
    }
}

void TProblemExportManager::ExportInfoToRTF(IRTFDocument *Document)
{
    const char *place = "TProblemExportManager.ExportInfoToRTF";
    // The inherited information is written first, so the note and the title follow it in the
    // document.
    TSheetExportManager::ExportInfoToRTF(Document);
    // The note on the data used appears only for a project whose GetIsFact is true; the title
    // below is written in every case, even without a project.
    if (FProject && FProject->GetIsFact()) {
        TRTFPtr<IRTFParagraph> forms = Need(Document->AddParagraph(), place);
        TRTFPtr<IRTFText> label = Need(forms->AddText(), place);
        SetRTFText(label.Get(), u"Учитывать данные: "_s);
        label->AddTabs(1);
        TRTFPtr<IRTFText> list = Need(forms->AddText(), place);
        SetRTFText(list.Get(), FFormsList);
        list->SetBold(true);
    }
    TRTFPtr<IRTFParagraph> title = Need(Document->AddParagraph(), place);
    title->SetFontName(u"Arial"_s);
    title->SetFontSize(12);
    title->SetHorzAlignment(rhaCentered);
    title->SetBold(true);
    title->SetSpaceBefore(0.7);
    title->SetSpaceAfter(0.7);
    TRTFPtr<IRTFText> text = Need(title->AddText(), place);
    SetRTFText(text.Get(), u"Ошибки за период с %1 по %2"_s.arg(::GetPeriodCaption(GetTimeType(), false, FromTime()),
                                                                   ::GetPeriodCaption(GetTimeType(), false, ToTime())));
}

void RegisterLineExportManagers()
{
    // The classes are registered by their names as text, so renaming one means changing its string
    // here too; the compiler will not notice a mismatch.
    RegisterExportManagerClasses({u"TLineExportManager"_s, u"TProblemExportManager"_s});
}
