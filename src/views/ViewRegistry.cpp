/*
 * Keeps one process-wide list that maps a 16-bit kind to a window factory. Registration appends to
 * it, and creating a window scans it from the front and calls the factory found. Registration must
 * therefore come before the first creation of that kind. There is no locking around the list.
 */
#include "views/ViewRegistry.h"

#include "core/KvorHostObjects.h"
#include "core/ViewKinds.h"
#include "core/MessageService.h"
#include "views/PrimaryForms.h"

#include <algorithm>
#include <vector>

namespace {

struct TViewEntry {
    QString Name;
    quint16 Kind;
    TViewFactory Create;
};

std::vector<TViewEntry> &Entries()
{
    // Built on the first call, so registration works even from another file's static initialiser.
    static std::vector<TViewEntry> entries;
    return entries;
}

QString NotRegisteredText(const QString &Name)
{
    return QStringLiteral("Класс просмотра %1 не зарегистрирован").arg(Name);
}

} // namespace

void RegisterView(const QString &AClassName, TViewFactory AFactory, quint16 AViewKind)
{
    const QString name = AClassName.toUpper();
    for (const TViewEntry &e : Entries())
        if (e.Name == name)
            throw EStringListError(QStringLiteral("String list does not allow duplicates"));
    // Runs after the duplicate check, so a refused name reaches neither registry.
    RegisterStreamableClass(AClassName);
    Entries().push_back({name, AViewKind, AFactory});
}

void RegisterViews(std::initializer_list<TViewTableEntry> Views)
{
    for (const TViewTableEntry &v : Views) {
        const QString name = QString::fromLatin1(v.Name);
        const std::vector<TViewEntry> &entries = Entries();
        const QString upper = name.toUpper();
        // All three fields must match: a known name with a different kind falls through to
        // RegisterView and throws, leaving earlier rows registered.
        if (std::any_of(entries.begin(), entries.end(), [&](const TViewEntry &e) {
                return e.Name == upper && e.Create == v.Create && e.Kind == v.Kind;
            }))
            continue;
        RegisterView(name, v.Create, v.Kind);
    }
}

TViewClass GetViewClass(quint16 AViewKind)
{
    for (const TViewEntry &e : Entries()) {
        // The first match decides, even when its checks below throw; a later entry of the same
        // kind is not tried.
        if (e.Kind != AViewKind)
            continue;
        if (!IsClassRegistered(e.Name)) {
            ShowMessageDialog(NotRegisteredText(e.Name), mdtCustom, {mdbOK});
            throw EViewRegistrationError(NotRegisteredText(e.Name));
        }
        if (!e.Create)
            throw EViewRegistrationError(NotRegisteredText(e.Name));
        return {e.Name, e.Create};
    }
    throw EViewRegistrationError(
        QStringLiteral("Класс просмотра с дескриптором %1 не зарегистрирован").arg(AViewKind));
}

QList<quint16> RegisteredViewKinds()
{
    QList<quint16> kinds;
    // Kinds 5, 7, 5 give 5, 7.
    for (const TViewEntry &e : Entries())
        if (!kinds.contains(e.Kind))
            kinds << e.Kind;
    return kinds;
}

TPrimaryForm *CreateViewOfKind(TViewLink *AViewLink, quint16 AViewKind)
{
    return GetViewClass(AViewKind).Create(AViewLink, AViewKind);
}
