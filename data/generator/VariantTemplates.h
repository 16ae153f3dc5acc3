#pragma once
// The variant templates of the Templates folder, one a row of templates.tsv:
//
//   file   fact   activity   type
//
// file: the template's name, which must be the name the program chooses for
// the other three values; fact: "fact" or "plan"; activity: the kind of
// activity (etPRODUCTION, etTRADE, etSERVICE, etAGRO, etOTHER, etSIMPLE);
// type: the project type (ptFact, ptPlan, ptStrategic, ptFactMP).
//
// Each template is a variant file written while the variant is being
// created: the families of its kind's family set, no enterprise card, no
// value matrices, no document block, saved on a fixed date so that every
// build writes the same bytes.

#include "TsvSources.h"

#include <QString>

#include <vector>

class TProjectManager;

struct TemplateRow {
    QString FileName;
    bool IsFact = true;
    int ActivityCode = 0;   // the stored activity code of the kind
    int ProjectType = 0;
};

// The day every template is saved on.
double TemplateSaveDate();

std::vector<TemplateRow> ReadTemplateRows(const QString &SourcesFolder);
// Writes every template into OutFolder; the manager holds the global
// information the families are made from.
void WriteTemplates(TProjectManager &Manager, const std::vector<TemplateRow> &Rows, const QString &OutFolder);
