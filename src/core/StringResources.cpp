/*
 * Holds one shared map from number to text behind a read-write lock: registration fills it under
 * the write lock, and lookups return a text under the read lock, so several threads can look up at
 * once.
 */
#include "core/StringResources.h"

#include <QHash>
#include <QReadWriteLock>
#include <QtDebug>

namespace {

// Function-local statics: registration may run during the static
// initialisation of any unit, before or after this one.
struct ResourceTable {
    QReadWriteLock lock;
    QHash<int, QString> texts;
};

ResourceTable &Table()
{
    static ResourceTable table;
    return table;
}

} // namespace

bool RegisterStringResources(std::initializer_list<TStringResource> resources)
{
    ResourceTable &table = Table();
    QWriteLocker locker(&table.lock);
    bool clean = true;
    for (const TStringResource &r : resources) {
        // Repeating an identifier with the same text changes nothing and leaves the result true.
        auto it = table.texts.find(r.Id);
        if (it == table.texts.end()) {
            table.texts.insert(r.Id, r.Text);
        } else if (*it != r.Text) {
            qWarning("String resource %d registered twice with different texts", r.Id);
            *it = r.Text;
            clean = false;
        }
    }
    return clean;
}

QString LoadResString(int id)
{
    ResourceTable &table = Table();
    QReadLocker locker(&table.lock);
    return table.texts.value(id);
}
