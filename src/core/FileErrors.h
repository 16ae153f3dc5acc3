#pragma once
// What a user reads when a file cannot be read: a Russian sentence that
// names the file and what failed. A reader's own text follows the sentence
// only when it means something to the user (the texts of the file format, a
// Russian text of the program); any other text (an assertion, a text of the
// run-time library) goes to the log alone.
//
//   catch (const std::exception &e) { ShowError(DamagedVariantFileMessage(FileName, e)); }

#include "core/Exceptions.h"

#include <QString>

#include <exception>

// A read error whose text is already the message for the user, naming the
// file; Reason is what failed, for a message that names the file itself.
class EFileReadError : public EReadError
{
public:
    EFileReadError(const QString &Message, const QString &Reason) : EReadError(Message), m_reason(Reason) {}
    const char *ClassName() const noexcept override { return "EFileReadError"; }
    const QString &Reason() const { return m_reason; }

private:
    QString m_reason;
};

// A section of a variant that could not be linked after it was read: the
// message "%s (ID = %d) parse error: \"%s\"" with the section's number and the
// text of the failure.
class ESectionParseError : public Exception
{
public:
    ESectionParseError(const QString &SectionClass, qint16 Section, const QString &Cause);
    const char *ClassName() const noexcept override { return "ESectionParseError"; }
    qint16 Section() const { return m_section; }
    const QString &Cause() const { return m_cause; }

private:
    qint16 m_section;
    QString m_cause;
};

// «Файл "<file>" поврежден или не является <Kind>.», then what failed when the
// failure says so to the user. A failure to open the file gives «Не удалось
// открыть файл "<file>": <why>.»; an EFileReadError's own text is kept.
// Kind is the instrumental case of what the file should be ("файлом варианта").
QString DamagedFileMessage(const QString &FileName, const std::exception &E, const QString &Kind);
QString DamagedVariantFileMessage(const QString &FileName, const std::exception &E);
// What failed, for a message or a list that names the file itself: why the
// file cannot be opened, or «файл поврежден или не является <Kind>» followed
// by the reader's text when it means something to the user.
QString ReadFailureReason(const QString &FileName, const std::exception &E, const QString &Kind);
// The failure to read a file as the error that carries the message and the reason.
EFileReadError FileReadError(const QString &FileName, const std::exception &E, const QString &Kind);
EFileReadError VariantFileReadError(const QString &FileName, const std::exception &E);
