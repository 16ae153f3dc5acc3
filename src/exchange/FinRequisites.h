#pragma once
// The enterprise requisites that head a statutory statement form, read from
// the exported variant: the same texts for the document forms and the text
// forms. Without a variant every requisite is empty and the forms write
// their labels alone.

#include "core/KvorObjects.h"

#include <QString>

class TFinRequisites
{
public:
    explicit TFinRequisites(TKvorObject *Project) : m_project(Project) {}

    TKvorObject *Project() const { return m_project; }
    QString EntName() const;
    QString INN() const;
    QString OKPO() const;
    // The form-of-ownership and legal-form codes as two digits; empty for none.
    QString KFS() const;
    QString OPF() const;
    QString Address() const;
    // The kind of activity of the card without the classifier code before it.
    QString Activity() const;
    // The activity code of the enterprise card, trimmed.
    QString OKVED() const;
    // The names the signature lines carry: the surname alone where the card
    // gives initials with it.
    QString HeadName() const;
    QString AccountantName() const;

private:
    QString HeaderField(int FieldNo) const;

    TKvorObject *m_project;
};

// The surname of a signature: a text of one word as it is; of several words
// the first one without a point (initials are left out).
QString ImproveSubscription(const QString &S);
// "%.2d" of a code, empty for 0.
QString TwoDigitCode(int Code);
