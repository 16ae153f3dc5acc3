#pragma once
// A writer of exchange files (.fed) for tests: the header (version, the
// enterprise with its codes, the money and the kind of activity) and, per
// period, the balance and income statement lines as "code;value;value",
// in CP1251 with CRLF line ends, as the accounting systems write them.
//
//   TFedFile file;
//   file.Enterprise = u"ООО \"Ромашка\""_s;
//   file.Periods.push_back({{2024, 1, 1}, {2024, 12, 31}, {{1150, 100, 90}}, {{2110, 500, 400}}});
//   file.Write(path);

#include "core/Cp1251.h"

#include <QDate>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

struct TFedLine {
    int Code;
    double Value0;
    double Value1;
};

struct TFedPeriod {
    QDate From;
    QDate To;
    std::vector<TFedLine> Balance;
    std::vector<TFedLine> Report;
    std::vector<TFedLine> CashFlow;
};

struct TFedFile {
    QString Version = QStringLiteral("2.2");
    QString Enterprise = QStringLiteral("ООО \"Ромашка\"");
    QString INN = QStringLiteral("7701234567");
    QString OKPO = QStringLiteral("12345678");
    QString OKVED = QStringLiteral("10.11");
    QString Money = QStringLiteral("ТЫС. РУБ.");
    QString Activity = QStringLiteral("1");
    std::vector<TFedPeriod> Periods;

    static QString Number(double V) { return QString::number(V, 'f', 2).replace(u'.', u','); }
    static void Section(QStringList &Lines, const QString &Name, const std::vector<TFedLine> &Rows)
    {
        if (Rows.empty())
            return;
        Lines << u'[' + Name + u']';
        for (const TFedLine &r : Rows)
            Lines << QStringLiteral("%1;%2;%3").arg(r.Code).arg(Number(r.Value0), Number(r.Value1));
    }
    QString Text() const
    {
        QStringList lines{QStringLiteral("[Версия]"), Version, QStringLiteral("[Предприятие]"), Enterprise,
                          QStringList{INN, OKPO, OKVED}.join(u';'), Money, Activity};
        for (const TFedPeriod &p : Periods) {
            lines << QStringLiteral("[Период]") << p.From.toString(QStringLiteral("dd.MM.yyyy"))
                  << p.To.toString(QStringLiteral("dd.MM.yyyy"));
            Section(lines, QStringLiteral("Баланс"), p.Balance);
            Section(lines, QStringLiteral("Отчет"), p.Report);
            Section(lines, QStringLiteral("Денежные средства"), p.CashFlow);
        }
        return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }
    bool Write(const QString &Path) const
    {
        QFile f(Path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Cp1251::Encode(Text())) >= 0;
    }
};
