#pragma once
// The logo window of the splash and the About box: the logo picture, the
// program's title picture and the version line. The pictures "LogoImage" and
// "INPUT" come from the program's resources; when they cannot be had the
// user is told "Не могу загрузить ресурсы заставки!" and the window shows
// the version line on the bare panel.

#include <QDialog>

class QLabel;
class QFrame;

class TLogoBase : public QDialog
{
public:
    explicit TLogoBase(QWidget *Parent = nullptr);

    QFrame *paImage = nullptr;
    QLabel *BigImage = nullptr;
    QLabel *laVersion = nullptr;
    QLabel *TitleImage = nullptr;

protected:
    // Layout, pictures and the version line.
    void FormCreate();
};

// The start-up splash: shown while the main window is built.
class TLogoBox : public TLogoBase
{
public:
    explicit TLogoBox(QWidget *Parent = nullptr);
};

class TAboutBox : public TLogoBase
{
public:
    explicit TAboutBox(QWidget *Parent = nullptr);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

// The About box over the main window, modal.
void ShowAboutBox();

// Where the pictures are read from (tests point it at a missing place).
QString LogoResourcePrefix();
void SetLogoResourcePrefix(const QString &Prefix);
