// The overwrite question as the program shows it: a long target name is
// shortened folder by folder, and the first folder and the file name stay.
#include "views/DocumentDialogs.h"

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
