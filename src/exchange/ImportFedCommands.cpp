#include "exchange/ImportFedCommands.h"

#include "core/CalcTypes.h"
#include "core/DateSerials.h"
#include "core/MessageService.h"
#include "core/SomeDatas.h"
#include "core/TextHelpers.h"
#include "core/ViewKinds.h"
#include "exchange/ImportActivities.h"
#include "exchange/ImportStatements.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"

#include <QDir>
#include <QScopeGuard>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

TFEDImportServices *gServices = nullptr;

// The periods of a variant after its base period.
constexpr int kMostImportedPeriods = TSomeData::kMostSlots - 1;

// A record of the "Предприятие" section read whole, as its fields.
QStringList RecordFields(TFEDFile &f, int Idx)
{
    f.DivideIntoValues(Idx);
    return f.StringText;
}

// The given field Idx of a record, or empty.
QString GivenField(const QStringList &Fields, int Idx)
{
    if (Idx >= Fields.size() || !TFEDFile::IsGiven(Fields.at(Idx)))
        return QString();
    return Fields.at(Idx);
}

// Whole months from one date to another, the days ignored as the calendar
// difference in years, months and days does.
int MonthsBetween(TDateTime From, TDateTime To)
{
    int y1, m1, d1, y2, m2, d2;
    DecodeDate(From, y1, m1, d1);
    DecodeDate(To, y2, m2, d2);
    int months = (y2 - y1) * 12 + (m2 - m1);
    if (d2 < d1)
        --months;
    return months;
}

QString ReadPeriods(TFEDImportContext &Ctx, TProjectCreateStruct &P)
{
    TFEDFile &f = Ctx.File;
    f.Dates.clear();
    int length = 0;
    TDateTime first = 0, last = 0;
    for (int n = 1; f.GetSection(u"Период"_s, n, true); ++n) {
        if (f.RecordsCount() < 2)
            return u"Раздел \"Период\" заполнен не полностью!"_s;
        const TDateTime d1 = FEDStrToDate(f.Record(0));
        const TDateTime d2 = FEDStrToDate(f.Record(1));
        if (d1 == 0 || d2 == 0)
            return u"Неверный формат даты в разделе \"Период\"!"_s;
        const int months = MonthsBetween(d1, d2);
        if (months != 1 && months != 3 && months != 12)
            return u"Недопустимый временной интервал в разделе \"Период\"!"_s;
        if (n > 1 && months != length)
            return u"Недопустимо для разных периодов указывать разный временной интервал в разделе \"Период\"!"_s;
        length = months;
        int y, m, d;
        DecodeDate(d2, y, m, d);
        if (d != 1 || (months == 3 && (m - 1) % 3 != 0) || (months == 12 && m != 1))
            return u"Недопустимое значение даты в разделе \"Период\"!"_s;
        first = n == 1 ? d2 : std::min(first, d2);
        last = n == 1 ? d2 : std::max(last, d2);
        f.Dates.append(TruncDays(d2));
    }
    if (f.Dates.isEmpty())
        return u"Не найдено ни одного заполненного раздела \"Период\"!"_s;
    if (first > last)
        return u"Некорректно заполнен раздел \"Период\"!"_s;
    // The variant gets every period from the first end to the last, whether
    // the file names it or not; a span of more periods than a variant holds
    // (years 1000 to 2010 of months, say) is refused before anything is made.
    const int periods = MonthsBetween(first, last) / length + 1;
    if (periods > kMostImportedPeriods)
        return u"Слишком много периодов в разделах \"Период\": %1 (допустимо не более %2)!"_s.arg(periods).arg(
            kMostImportedPeriods);
    P.PrjTimeType = length == 1 ? ttMONTH : length == 3 ? ttQUARTER : ttYEAR;
    P.PrjFromTime = first;
    P.PrjToTime = last;
    return QString();
}

// What is wrong with the contents of an exchange file, or what its data did
// to the variant made from it, for the user: the file named first, as the
// other readers of files name theirs.
QString FEDFileError(const QString &FileName, const QString &What)
{
    return u"Ошибка чтения файла \"%1\": %2"_s.arg(QDir::toNativeSeparators(FileName), What);
}

} // namespace

TFEDImportServices *SetFEDImportServices(TFEDImportServices *Services)
{
    return std::exchange(gServices, Services);
}

TFEDImportServices &FEDImportServices()
{
    static TFEDImportServices none;
    return gServices ? *gServices : none;
}

QString ReadFEDHeader(TFEDImportContext &Ctx, TProjectCreateStruct &P)
{
    TFEDFile &f = Ctx.File;
    if (!f.GetSection(u"Версия"_s, 1, true) || f.RecordsCount() == 0)
        return u"Раздел \"Версия\" пуст или не найден!"_s;
    Ctx.FEDFileVersion = FEDStrToValue(f.Record(0), 1);
    if (Ctx.FEDFileVersion <= Currency() || Ctx.FEDFileVersion > FEDMaxVersion)
        return u"Версия файла, указанная в разделе \"Версия\", не поддерживается данной версией программы!"_s;
    const Currency version = Ctx.FEDFileVersion;

    if (!f.GetSection(u"Предприятие"_s, 1, true) || f.RecordsCount() < 3)
        return u"Раздел \"Предприятие\" пуст, не найден или заполнен не полностью!"_s;
    KvorInitProjectCreateStruct(&P);
    P.PrjEntName.Set(QStringView(f.Record(0)).left(254));
    const QStringList codes = RecordFields(f, 1);
    if (codes.size() < 2)
        return u"Некорректно заполнена строка с ИНН, ОКПО и ОКОНХ в разделе \"Предприятие\"!"_s;
    if (const QString inn = GivenField(codes, 0); !inn.isEmpty())
        P.PrjINN.Set(QStringView(inn).left(12));
    if (const QString okpo = GivenField(codes, 1); !okpo.isEmpty())
        P.PrjOKPO.Set(QStringView(okpo).left(8));
    const QString branch = GivenField(codes, 2);
    if (!branch.isEmpty()) {
        if (version >= FEDVersion22)
            P.PrjOKVEDCode.Set(QStringView(branch).left(8));
        else
            P.PrjOKONX.Set(QStringView(branch).left(6));
    }

    if (version >= FEDVersion20) {
        if (f.RecordsCount() < 4)
            return u"Не указан код вида деятельности"_s;
        int code = 0;
        if (!FEDStrToInt(f.Record(3), code) || CalcTypeFromActivityCode(code) == etNONE)
            return u"Недопустимый код вида деятельности"_s;
        if (!HasActivityImporter(code))
            return u"Импорт данных для вида деятельности \"%1\" не поддерживается"_s.arg(GetActivityName(code));
        P.PrjEntType = code;
    } else {
        P.PrjEntType = P.PrjOKONX.Get().startsWith(u'7') ? etTRADE : etPRODUCTION;
    }

    const QString money = f.Record(2).toUpper();
    if (money.contains(u"РУБ"_s))
        P.PrjCurrencyCode = 810;
    else if (money.contains(u"ДОЛЛ"_s))
        P.PrjCurrencyCode = 840;
    else if (money.contains(u"ЕВРО"_s))
        P.PrjCurrencyCode = 978;
    else if (money.contains(u"СТ"_s))
        P.PrjCurrencyCode = 826;
    else
        return u"Неизвестная валюта в разделе \"Предприятие\"!"_s;
    // The scale's id is its power of ten, so that the value and the id agree.
    if (money.contains(u"ТЫС"_s)) {
        P.PrjScaleValue = 1000;
        P.PrjScaleID = 3;
    } else if (money.contains(u"МЛН"_s)) {
        P.PrjScaleValue = 1000000;
        P.PrjScaleID = 6;
    } else if (money.contains(u"МЛРД"_s)) {
        P.PrjScaleValue = 1000000000;
        P.PrjScaleID = 9;
    } else {
        P.PrjScaleValue = 1;
        P.PrjScaleID = 0;
    }

    if (const QString error = ReadPeriods(Ctx, P); !error.isEmpty())
        return error;
    P.PrjIsFact = BoolToWordBool(true);
    P.PrjProjectType = ptFact;
    P.PrjIsJOVFact = BoolToWordBool(false);
    P.PrjUnionStatus = 0;
    P.PrjInTotal = 2;
    P.PrjVarNum = kUnsetRecordValue;
    P.PrjBasicProject = kUnsetRecordValue;
    P.PrjBasisPlanVar = kUnsetRecordValue;
    P.PrjIDGuide = -1;
    P.PrjReadOnly = BoolToWordBool(false);
    P.Reserved = nullptr;
    return QString();
}

bool ImportFEDFile(TProjectManager *Manager)
{
    const auto &ask = FEDImportServices().AskFEDFile;
    const QString name = ask ? ask() : QString();
    if (name.isEmpty())
        return false;
    return ImportFEDFileNamed(Manager, name);
}

bool ImportFEDFileNamed(TProjectManager *Manager, const QString &FileName)
{
    std::unique_ptr<TFEDFile> file = OpenFEDFile(FileName);
    if (!file) {
        ShowError(u"Ошибка чтения из файла "_s + FileName + u'!');
        return false;
    }
    // However the import ends, the main window's status line is cleared
    // of what the steps reported.
    const auto clearStatus = qScopeGuard([Manager] { Manager->MessageEvent(QString(), mtInformation); });
    TFEDImportContext ctx{*file, Currency(), QString()};
    TProjectCreateStruct P;
    if (const QString error = ReadFEDHeader(ctx, P); !error.isEmpty()) {
        ShowError(FEDFileError(FileName, error));
        return false;
    }
    const auto &askName = FEDImportServices().AskImportVariantName;
    if (!askName || !askName(Manager, P))
        return false;

    P.Reserved = kLinkFamiliesLater;
    TProject *V = nullptr;
    try {
        V = CreateProjectFromTemplate(Manager, P);
    } catch (const std::exception &e) {
        // A missing folder of templates: nothing was created.
        ShowError(ErrorText(e));
        return false;
    }
    if (!V)
        return false;

    // A failed import leaves nothing behind: the variant closes unsaved,
    // and the user is told why, after the file's name, unless the user chose it.
    const auto close = [&](const QString &Why) {
        V->SetDirty(false);
        Manager->CloseProject(V);
        if (!Why.isEmpty())
            ShowError(FEDFileError(FileName, Why));
        return false;
    };
    try {
        ImportStatementSections(V, ctx);
    } catch (const std::exception &e) {
        return close(u"Ошибка импорта бухгалтерской отчетности: %1"_s.arg(ErrorText(e)));
    }
    if (!ImportMoneyFlowSections(V, ctx))
        return close(u"Ошибка импорта раздела \"Денежные средства\": %1"_s.arg(ctx.FailReason));
    if (!ImportActivityData(V, ctx))
        return close(u"Ошибка импорта экономических данных: %1"_s.arg(ctx.FailReason));

    if (file->ErrorsCount() > 0) {
        const auto &show = FEDImportServices().ShowImportErrors;
        if (!show || !show(file->ErrList))
            return close(QString());
    }
    try {
        V->SetInUse(true);
        V->ParseFamilies();
        V->EvaluateAll();
        V->SetInUse(false);
    } catch (const std::exception &e) {
        V->SetInUse(false);
        return close(u"Ошибка при расчете импортированного варианта: %1"_s.arg(ErrorText(e)));
    }
    if (Manager->IndexOfProject(V) >= 0)
        Manager->ShowView(VkBalance);
    return true;
}
