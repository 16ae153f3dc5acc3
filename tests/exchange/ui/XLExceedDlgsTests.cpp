// The warning about windows too wide for a spreadsheet, shown through the
// export services and closed as a user closes it.
#include "exchange/ui/XLExceedDlgs.h"

#include "common/ModalDrivers.h"
#include "views/ViewExports.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Shows the warning dialog both through the installed service and by a direct call, and answers it
// from a WhenModal handler queued beforehand. The dialog turns the captions into a numbered list
// and puts the column limit into its message. The shown flag is checked after each call, because
// the expectations in a handler that did not run could not fail.
TEST(XLExceedDlg, ListsTheTrimmedCaptionsUnderTheLimitAndClosesOnEnter)
{
    TExportServices services;
    InstallXLExceedDlg(services);
    ASSERT_TRUE(services.ShowXLExceedDlg);
    bool shown = false;
    WhenModal<TdlgXLExceed>([&](TdlgXLExceed *dialog) {
        shown = true;
        EXPECT_EQ(dialog->windowTitle(), u"Предупреждение"_s);
        EXPECT_EQ(dialog->laMessage->text(),
                  u"Следующие таблицы не могут быть выведены в Excel, так как число колонок в них превышает 255 "
                  u"(ограничение MS Excel) :"_s);
        // The blanks around the first caption are trimmed, and the numbers start at 1.
        EXPECT_EQ(dialog->meFormNames->toPlainText(), u" 1. Баланс\n 2. Отчет"_s);
        EXPECT_TRUE(dialog->meFormNames->isReadOnly());
        // The OK button sits in the middle of the bottom of the window.
        const QRect ok(dialog->buOK->mapTo(dialog, QPoint(0, 0)), dialog->buOK->size());
        // One pixel of difference is allowed for the rounding of the halves.
        EXPECT_NEAR(ok.center().x(), dialog->width() / 2, 1);
        EXPECT_GT(ok.top(), dialog->meFormNames->geometry().bottom());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    });
    // The limit of 255 passed here is the number expected in the message.
    services.ShowXLExceedDlg({u"  Баланс "_s, u"Отчет"_s}, 255);
    EXPECT_TRUE(shown);
}

// A null list is accepted: the message still appears, and the memo stays empty.
TEST(XLExceedDlg, WithoutAListTheMemoStaysEmptyAndAClickOnOKCloses)
{
    bool shown = false;
    WhenModal<TdlgXLExceed>([&](TdlgXLExceed *dialog) {
        shown = true;
        EXPECT_TRUE(dialog->meFormNames->toPlainText().isEmpty());
        EXPECT_TRUE(dialog->laMessage->text().startsWith(u"Следующие таблицы"_s));
        QTest::mouseClick(dialog->buOK, Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    });
    ExecuteXLExceedDlg(nullptr, 255);
    EXPECT_TRUE(shown);
}

} // namespace
