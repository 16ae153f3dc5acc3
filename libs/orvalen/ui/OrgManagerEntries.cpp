// The entry points of libOrvalen.so. Each works on the caller's record in
// place, refuses a record of another size, and lets no exception out: an
// error is shown and the entry answers 0. Everything made during a call (the
// tables, the dialog, the copy of the record) is freed before it returns.
#include "EnterpriseTables.h"
#include "ui/OrgMgrDlgs.h"

#include "core/Cp1251.h"
#include "core/MessageService.h"

#include <QApplication>

#include <exception>
#include <type_traits>

// The entries the program looks up by name, of the types it calls them by.
extern "C" {
Q_DECL_EXPORT qint32 OrgsManager(TOrgManagerData *O);
Q_DECL_EXPORT qint32 GetEnterpriseInfo(TOrgManagerData *O);
Q_DECL_EXPORT qint32 CreateOrg(TOrgManagerData *O);
}
static_assert(std::is_same_v<decltype(&OrgsManager), TOrgsManagerProc>);
static_assert(std::is_same_v<decltype(&GetEnterpriseInfo), TGetEnterpriseInfoProc>);
static_assert(std::is_same_v<decltype(&CreateOrg), TCreateOrgProc>);

using namespace Qt::StringLiterals;

namespace {

template <class Body>
qint32 Guarded(TOrgManagerData *O, Body &&Run)
{
    if (!IsOrgManagerData(O))
        return 0;
    try {
        return Run(*O);
    } catch (const Exception &e) {
        ShowError(e.Message());
    } catch (const std::exception &e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowError(u"Непредвиденная ошибка менеджера предприятий"_s);
    }
    return 0;
}

} // namespace

qint32 OrgsManager(TOrgManagerData *O)
{
    return Guarded(O, [](TOrgManagerData &Record) -> qint32 {
        // A new card starts from what the caller passed, whatever the dialog does to the record.
        const TOrgManagerData caller = Record;
        const QString caption = Record.lpszDlgCaption ? Cp1251::Decode(Record.lpszDlgCaption) : QString();
        TDM tables;
        // The caller's window owns the dialog; without one, the window the user works in.
        QWidget *parent = Record.hAppHandle ? Record.hAppHandle : QApplication::activeWindow();
        TOrgMgrDlg dialog(tables, caller, parent);
        if (!caption.isEmpty())
            dialog.setWindowTitle(caption);
        if (!dialog.Execute(Record))
            return 0;
        Record.Result = omrSelect;
        return -1;
    });
}

qint32 GetEnterpriseInfo(TOrgManagerData *O)
{
    return Guarded(O, [](TOrgManagerData &Record) -> qint32 {
        TDM tables;
        return tables.GetEnterpriseInfo(Record) ? -1 : 0;
    });
}

qint32 CreateOrg(TOrgManagerData *O)
{
    return Guarded(O, [](TOrgManagerData &) -> qint32 {
        TDM tables;
        return -1;
    });
}
