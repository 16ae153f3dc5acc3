/*
 * Warns about windows that have too many columns for a spreadsheet export. ExecuteXLExceedDlg
 * builds the dialog on the stack over the active window, and Execute fills the message and the
 * numbered list before it blocks in exec. InstallXLExceedDlg puts the same call behind a hook of
 * the export services, so whoever holds the services can raise the warning without knowing the
 * dialog class.
 */
#include "exchange/ui/XLExceedDlgs.h"

#include "core/TextHelpers.h"
#include "views/ViewExports.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {

QString MessageText()
{
    // The %d is a plain text marker that Execute swaps for the limit with replace, not a printf
    // argument; a reworded message must keep it.
    return QStringLiteral("Следующие таблицы не могут быть выведены в Excel, так как число колонок в них "
                          "превышает %d (ограничение MS Excel) :");
}

} // namespace

TdlgXLExceed::TdlgXLExceed(QWidget *AParent)
    : QDialog(AParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Предупреждение"));
    setFixedSize(430, 207);

    auto *paMain = new QWidget(this);
    // The main panel leaves the lowest 41 pixels to the button panel, so both heights must change
    // together with the fixed size.
    paMain->setGeometry(0, 0, 430, 207 - 41);
    auto *icoImage = new QLabel(paMain);
    icoImage->setGeometry(8, 16, 32, 32);
    icoImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    laMessage = new QLabel(MessageText(), paMain);
    laMessage->setGeometry(56, 15, 361, 33);
    laMessage->setWordWrap(true);
    laMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    meFormNames = new QPlainTextEdit(paMain);
    meFormNames->setGeometry(56, 50, 361, 111);
    meFormNames->setReadOnly(true);
    meFormNames->setFrameShape(QFrame::NoFrame);
    QPalette palette = meFormNames->palette();
    // Base is the colour behind the text of an edit field; the button colour makes the read-only
    // list look like part of the dialog.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    meFormNames->setPalette(palette);

    // The OK button stays in the middle of the bottom panel, however it is sized.
    auto *paBottom = new QWidget(this);
    paBottom->setGeometry(0, 207 - 41, 430, 41);
    auto *bottom = new QHBoxLayout(paBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    buOK = new QPushButton(QStringLiteral("OK"), paBottom);
    buOK->setFixedSize(75, 25);
    buOK->setDefault(true);
    bottom->addStretch();
    bottom->addWidget(buOK, 0, Qt::AlignVCenter);
    bottom->addStretch();
    connect(buOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TdlgXLExceed::Execute(const QStringList *AList, int ALimit)
{
    if (AList) {
        laMessage->setText(QString(MessageText()).replace(QStringLiteral("%d"), QString::number(ALimit)));
        QStringList lines;
        // Numbers start at 1 and are padded to two characters, so index 0 gives " 1." and index 9
        // gives "10.". The caption is filled in last, so a percent sign in it is not taken for a
        // place marker.
        for (int i = 0; i < AList->size(); ++i)
            lines << QStringLiteral("%1. %2").arg(i + 1, 2).arg(TrimBlanks((*AList)[i]));
        meFormNames->setPlainText(lines.join(u'\n'));
    }
    buOK->setFocus();
    exec();
}

void ExecuteXLExceedDlg(const QStringList *AList, int ALimit)
{
    TdlgXLExceed dialog(QApplication::activeWindow());
    dialog.Execute(AList, ALimit);
}

void InstallXLExceedDlg(TExportServices &Services)
{
    // The list is passed by address without a copy, which holds because the dialog is modal and
    // ends before the call returns.
    Services.ShowXLExceedDlg = [](const QStringList &Windows, int Limit) { ExecuteXLExceedDlg(&Windows, Limit); };
}
