/*
 * Supplies the list template's error texts and raises EListError with the number in place of %d,
 * so -1 gives "List index out of bounds (-1)".
 */
#include "core/TemplateLists.h"

QString ListIndexErrorText()
{
    return QStringLiteral("List index out of bounds (%d)");
}

QString ListCapacityErrorText()
{
    return QStringLiteral("List capacity out of bounds (%d)");
}

QString ListCountErrorText()
{
    return QStringLiteral("List count out of bounds (%d)");
}

void RaiseTemplateListError(const QString &message, qint64 data)
{
    QString text = message;
    text.replace(QStringLiteral("%d"), QString::number(data));
    throw EListError(text);
}
