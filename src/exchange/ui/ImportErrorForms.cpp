/*
 * Shows the problems of an import as numbered text in a modal window and returns whether the user
 * chose to go on. ShowImportErrors makes the dialog over the active window; Execute fills the
 * text, fits and centres the window and runs it. Saving reads the text back from mmText, so the
 * file holds what the window shows.
 */
#include "exchange/ui/ImportErrorForms.h"

#include "core/Cp1251.h"
#include "core/MessageService.h"
#include "views/WindowServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TImportErrorDlg::TImportErrorDlg(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(u"Протокол импорта данных"_s);
    resize(512, 251);
    auto *layout = new QVBoxLayout(this);
    mmText = new QPlainTextEdit(this);
    mmText->setObjectName(u"mmText"_s);
    mmText->setReadOnly(true);
    mmText->setFont(QFont(u"Arial"_s));
    mmText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmText->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(mmText);
    auto *buttons = new QHBoxLayout;
    btSave = new QPushButton(u"&Сохранить"_s, this);
    btSave->setToolTip(u"Сохранение протокола в файле"_s);
    btContinue = new QPushButton(u"&Продолжить"_s, this);
    btCancel = new QPushButton(u"Отмена"_s, this);
    buttons->addWidget(btSave);
    buttons->addStretch();
    buttons->addWidget(btContinue);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    connect(btContinue, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
}

void TImportErrorDlg::FillProtocol(const QStringList &Messages)
{
    QStringList lines = {u"    ПРОТОКОЛ ИМПОРТА ДАННЫХ БУХГАЛТЕРСКО-ЭКОНОМИЧЕСКОЙ ОТЧЕТНОСТИ"_s, QString(),
                         u"  В процессе импорта данных обнаружены следующие ошибки:"_s};
    // Message 0 is shown as "1. ...". The message is inserted last, so a percent sign with a digit
    // inside it is not taken for a placeholder.
    for (int i = 0; i < Messages.size(); ++i)
        lines.append(u"%1. %2"_s.arg(i + 1).arg(Messages.at(i)));
    mmText->setPlainText(lines.join(u'\n'));
}

bool TImportErrorDlg::Execute(const QStringList &Messages)
{
    FillProtocol(Messages);
    // The three heading lines count too: 10 messages of one line give 13 blocks, hence a height of
    // 16 * 13 + 64 = 272. From 24 blocks on the height stays 448 and the user scrolls.
    const int lines = mmText->document()->blockCount();
    if (lines > 12)
        resize(width(), 16 * std::min(lines, 24) + 64);
    // Must follow the resize, because rect().center() is half the final size.
    if (QWidget *main = parentWidget())
        move(main->geometry().center() - rect().center());
    btContinue->setFocus();
    return exec() == QDialog::Accepted;
}

bool TImportErrorDlg::SaveProtocol(const QString &FileName)
{
    // Written as the program's other text reports are: ANSI lines ended by CR LF.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text = mmText->toPlainText();
    text.replace(u'\n', u"\r\n"_s);
    file.write(Cp1251::Encode(text + u"\r\n"_s));
    // QSaveFile replaces the target only here; after a failed write commit returns false and a
    // file already there keeps its content.
    return file.commit();
}

void TImportErrorDlg::btSaveClick()
{
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(QCoreApplication::applicationDirPath());
    dialog.setDefaultSuffix(u"txt"_s);
    dialog.setNameFilters({u"Текстовые файлы (*.txt *.TXT)"_s, u"Все файлы (*)"_s});
    SetRussianFileDialogLabels(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = dialog.selectedFiles().front();
    if (!SaveProtocol(name))
        ShowError(u"Ошибка записи в файл %1!"_s.arg(name));
}

bool ShowImportErrors(const QStringList &Messages)
{
    TImportErrorDlg dialog(QApplication::activeWindow());
    return dialog.Execute(Messages);
}
