/*
 * Gives statement forms the enterprise's requisites as ready texts, asking the project anew on
 * each call. Header fields are fetched by number through HeaderField, while the codes come from
 * the project's own getters. A null project yields an empty string in each getter, so callers need
 * no check.
 */
#include "exchange/FinRequisites.h"

#include "core/ExportSettings.h"
#include "core/TextHelpers.h"

namespace {
constexpr int kActivityField = 8;
constexpr int kAddressField = 11;
constexpr int kHeadField = 15;
constexpr int kAccountantField = 17;
} // namespace

// The precision sets a minimum of two digits: 5 becomes "05", 47 stays "47".
QString TwoDigitCode(int Code)
{
    return Code != 0 ? QString::asprintf("%.2d", Code) : QString();
}

// "И.О. Фамилия" gives "Фамилия". When each word contains a point, the whole trimmed text comes
// back.
QString ImproveSubscription(const QString &S)
{
    const QString text = S.trimmed();
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    if (words.size() <= 1)
        return text;
    for (const QString &word : words)
        if (!word.contains(u'.'))
            return word;
    return text;
}

QString TFinRequisites::HeaderField(int FieldNo) const
{
    return m_project ? GetHeaderFieldValue(m_project, FieldNo) : QString();
}

QString TFinRequisites::EntName() const
{
    return m_project ? m_project->GetEntName() : QString();
}

QString TFinRequisites::INN() const
{
    return m_project ? m_project->GetCodeINN() : QString();
}

QString TFinRequisites::OKPO() const
{
    return m_project ? m_project->GetCodeOKPO() : QString();
}

QString TFinRequisites::KFS() const
{
    return m_project ? TwoDigitCode(m_project->GetCodeKFS()) : QString();
}

QString TFinRequisites::OPF() const
{
    return m_project ? TwoDigitCode(m_project->GetCodeOPF()) : QString();
}

QString TFinRequisites::Address() const
{
    return HeaderField(kAddressField);
}

QString TFinRequisites::Activity() const
{
    const QString text = HeaderField(kActivityField);
    // A leading classifier code and its separator are left out.
    for (int i = 0; i + 1 < text.size(); ++i)
        if (IsLetterChar(text[i]))
            return text.mid(i).trimmed();
    // Reached when no letter stands before the last character, so a purely numeric field comes
    // back as read.
    return text;
}

QString TFinRequisites::OKVED() const
{
    return m_project ? m_project->GetOKVEDCode().trimmed() : QString();
}

QString TFinRequisites::HeadName() const
{
    return ImproveSubscription(HeaderField(kHeadField));
}

QString TFinRequisites::AccountantName() const
{
    return ImproveSubscription(HeaderField(kAccountantField));
}
