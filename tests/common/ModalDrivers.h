#pragma once
// Drivers of windows under test: typing text key by key, and acting on a modal
// dialog once its event loop runs (so no test ever waits on a dialog nobody
// closes).

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Types text key by key; QTest's own typing takes Latin-1 letters only.
inline void TypeText(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces what Edit holds as a user does: the focus, the old text gone, the new one typed.
inline void RetypeText(QLineEdit *Edit, const QString &Text)
{
    Edit->setFocus();
    Edit->clear();
    TypeText(Edit, Text);
}

// The push button of a window with that caption.
inline QPushButton *ButtonIn(QWidget *W, const QString &Caption)
{
    for (QPushButton *b : W->findChildren<QPushButton *>())
        if (b->text() == Caption)
            return b;
    ADD_FAILURE() << "no button " << Caption.toStdString();
    return nullptr;
}

// The child of that object name, a test failure when there is none.
template <class T>
T *Child(QWidget *W, const char *Name)
{
    T *child = W->findChild<T *>(QString::fromLatin1(Name));
    EXPECT_NE(child, nullptr) << Name;
    return child;
}

// Clicks a check box or radio button on its indicator, at its left: a short
// caption leaves the middle of a wide button empty, where a click does nothing.
inline void ClickIndicator(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Clicks the tab of a page.
inline void ClickTab(QTabWidget *tabs, QWidget *page)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(page)).center());
}

// Runs drive on the modal dialog of class Dialog as soon as it is shown; a
// dialog the driver leaves open is cancelled so that the test goes on.
template <class Dialog>
void WhenModal(std::function<void(Dialog *)> drive)
{
    QTimer::singleShot(0, [drive = std::move(drive)] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = dynamic_cast<Dialog *>(modal);
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog of the expected class";
            if (modal)
                modal->close();
            return;
        }
        QApplication::setActiveWindow(dialog);
        drive(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Runs drive on the modal dialog of class Dialog once it is the active
// modal window (it may open after others close); a dialog the driver
// leaves open is cancelled.
template <class Dialog>
void WhenShown(std::function<void(Dialog *)> drive)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, drive = std::move(drive)] {
        auto *dialog = dynamic_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog && clock->elapsed() < 5000)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (!dialog) {
            ADD_FAILURE() << "the expected dialog never showed";
            return;
        }
        QApplication::setActiveWindow(dialog);
        drive(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start(10);
}

// Types the name into the focused name field of the save dialog and presses Enter.
inline void TypeNameAndEnter(QFileDialog *Dialog, const QString &Name)
{
    auto *edit = Dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    TypeText(edit, Name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}
