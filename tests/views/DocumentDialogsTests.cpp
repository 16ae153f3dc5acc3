// The overwrite question as the program shows it: a long target name is
// shortened folder by folder, and the first folder and the file name stay.
// The notice that nothing opens the finished file, driven by mouse and keys.
#include "views/DocumentDialogs.h"

#include "common/ModalDrivers.h"
#include "common/ScriptedMessageService.h"

#include <QDir>
#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(RewriteDlg, ALongNameLosesItsFoldersFromTheSecondOnUntilItFits)
{
    const QFontMetrics metrics(QFont(u"Arial"_s, 9));
    const QString path = u"/HOME/USER/ОТЧЕТЫ ЗА ГОД/КВАРТАЛЬНЫЕ/АРХИВ/REPORT.DOCX"_s;
    const int full = metrics.horizontalAdvance(path);
    EXPECT_EQ(ShortenedPath(path, metrics, full), path);
    const QString one = ShortenedPath(path, metrics, full - 1);
    EXPECT_EQ(one, u"/.../USER/ОТЧЕТЫ ЗА ГОД/КВАРТАЛЬНЫЕ/АРХИВ/REPORT.DOCX"_s);
    // Far too narrow: only the first part and the file name are left.
    EXPECT_EQ(ShortenedPath(path, metrics, 10), u"/.../REPORT.DOCX"_s);

    TRewriteDlg dialog(nullptr, true);
    dialog.SetFileName(path + path);
    EXPECT_TRUE(dialog.Question()->text().contains(u"/.../"_s)) << dialog.Question()->text().toStdString();
    EXPECT_EQ(dialog.FileName(), path + path);
}

TEST(NoWordDlg, DoubleClickOnThePictureTellsCodeAndFileAndOnlyOkConfirms)
{
    ScriptedMessageService messages;
    const QString file = QDir::temp().filePath(u"отчёт.rtf"_s);
    TNoWordDlg dialog;
    WhenModal<TNoWordDlg>([&](TNoWordDlg *d) {
        // The file was written: the notice names it, and the hint says where.
        EXPECT_EQ(d->Text(), u"Файл \"отчёт.rtf\" записан.\nНе найдено приложение для открытия файла на Вашем "
                             u"компьютере!"_s);
        EXPECT_EQ(d->toolTip(), QDir::toNativeSeparators(file));
        // Left of the text, inside the card: the picture itself.
        QTest::mouseDClick(d->Shape(), Qt::LeftButton, {}, QPoint(20, 100));
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.Last().Text,
                  u"Ошибка с кодом 5 при выводе файла \"%1\""_s.arg(QDir::toNativeSeparators(file)));
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d->OkButton(), Qt::LeftButton, {}, d->OkButton()->rect().center());
    });
    EXPECT_TRUE(dialog.Execute(file, 5));

    WhenModal<TNoWordDlg>([](TNoWordDlg *d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_FALSE(dialog.Execute(file, 5));
    EXPECT_EQ(messages.Count(), 1);
}
