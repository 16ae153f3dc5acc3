#pragma once
// The rows an exchange file describes, made in a new reported variant before
// its period values are stored: the template's sample user rows give way to
// the enterprise's products or goods, material resources, worker groups and
// costs, each with the code by which the data sections find it; standard
// rows named by type receive their code. Each reader answers how many rows
// it made or coded; record problems go to the protocol.

#include "exchange/ImportUtils.h"

class TFamily;
class TProject;

// "Продукция" (else "Товары") into the products and services of V.
int ImportProductDescriptions(TProject *V, TFEDImportContext &Ctx);
// "Товары" (else "Продукция") into the goods family of a trade variant.
int ImportGoodsDescriptions(TFamily *Goods, TFEDImportContext &Ctx);
// "Материальные ресурсы" into the expenses family (files from version 2.1).
int ImportMatResourceDescriptions(TFamily *Costs, TFEDImportContext &Ctx);
// "Персонал" into the expenses family (files from version 2.0).
int ImportStaffDescriptions(TFamily *Costs, TFEDImportContext &Ctx);
// "Затраты прямые": adds to the payroll and material counts.
void ImportDirectCostDescriptions(TFamily *Costs, TFEDImportContext &Ctx, int &Payroll, int &Materials);
// "Затраты косвенные": adds to the payroll count.
void ImportIndirectCostDescriptions(TFamily *Costs, TFEDImportContext &Ctx, int &Payroll);

// The own code of a description code "parent.own" (at most 10 characters),
// and the parent's code when there is one.
struct TFEDItemCode {
    QString Parent;
    QString Own;
    bool HasParent = false;
};
TFEDItemCode SplitFEDItemCode(const QString &Field);
