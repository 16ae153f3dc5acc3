/*
 * Builds the splash and the About box from one base window. The base constructor creates the
 * panel, the pictures and the version line at fixed places; a derived constructor adjusts them and
 * then runs FormCreate, which moves them to their final places and fills them. FormCreate works
 * from the current positions, so it has to run once, after those adjustments.
 */
#include "shell/ui/LogoForms.h"

#include "core/AppConfig.h"
#include "core/Editions.h"
#include "core/Exceptions.h"
#include "core/MessageService.h"
#include "shell/ProgramVersions.h"
#include "views/PostedMessages.h"
#include "views/WindowServices.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPixmap>

namespace {

QString &Prefix()
{
    static QString prefix = QStringLiteral(":/logo/");
    return prefix;
}

QPixmap LoadPicture(const QString &Name)
{
    QPixmap picture(Prefix() + Name);
    if (picture.isNull())
        throw Exception(QStringLiteral("Не могу загрузить ресурсы заставки!"));
    return picture;
}

} // namespace

QString LogoResourcePrefix()
{
    return Prefix();
}

void SetLogoResourcePrefix(const QString &Value)
{
    // The prefix is joined to the picture name as it stands, so a value needs its closing slash.
    // An empty one restores the default; windows already built keep their pictures.
    Prefix() = Value.isEmpty() ? QStringLiteral(":/logo/") : Value;
}

TLogoBase::TLogoBase(QWidget *Parent) : QDialog(Parent)
{
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(453, 303);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    setFont(font);
    paImage = new QFrame(this);
    paImage->setObjectName(QStringLiteral("paImage"));
    paImage->setGeometry(rect());
    paImage->setFrameShape(QFrame::Box);
    paImage->setLineWidth(1);
    paImage->setAutoFillBackground(true);
    paImage->setBackgroundRole(QPalette::Button);
    BigImage = new QLabel(paImage);
    BigImage->setObjectName(QStringLiteral("BigImage"));
    BigImage->setGeometry(paImage->rect());
    laVersion = new QLabel(paImage);
    laVersion->setObjectName(QStringLiteral("laVersion"));
    laVersion->setGeometry(240, 83, 197, 90);
    laVersion->setWordWrap(true);
    laVersion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TitleImage = new QLabel(paImage);
    TitleImage->setObjectName(QStringLiteral("TitleImage"));
    TitleImage->setGeometry(181, 198, 255, 50);
    TitleImage->setScaledContents(true);
}

void TLogoBase::FormCreate()
{
    // The version line moves 20 pixels left, down to where the title picture
    // was; the title picture goes 20 pixels above the line's old top.
    const int oldTop = laVersion->y();
    // Order matters: the title's top is read before the title moves, and its left edge follows the
    // moved line. In the splash the line goes from (240, 83) to (220, 198) and the title to (220,
    // 63); in the About box, where the line starts at 80, the title lands at 60.
    laVersion->setGeometry(laVersion->x() - 20, TitleImage->y(), laVersion->width(), 41);
    TitleImage->setGeometry(laVersion->x(), oldTop - 20, 188, 100);
    try {
        BigImage->setPixmap(LoadPicture(QStringLiteral("LogoImage")));
        TitleImage->setPixmap(LoadPicture(QStringLiteral("INPUT")));
    } catch (const Exception &e) {
        ShowMessageDialog(e.Message(), mdtCustom, {mdbOK});
    }
    // Set outside the try block, so the version is shown even when a picture could not be loaded.
    laVersion->setText(VersionLineText(ProgramVersionNumber(), ProgramReleaseDate()));
}

TLogoBox::TLogoBox(QWidget *Parent) : TLogoBase(Parent)
{
    setObjectName(QStringLiteral("LogoBox"));
    FormCreate();
}

TAboutBox::TAboutBox(QWidget *Parent) : TLogoBase(Parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    // Replaces the splash flags of the base, giving the box a title bar. No layout manages the
    // children, so the panel and picture are fitted to the new size by hand.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("О программе..."));
    setFixedSize(447, 301);
    paImage->setGeometry(rect());
    BigImage->setGeometry(paImage->rect());
    laVersion->setGeometry(laVersion->x(), 80, laVersion->width(), 81);
    FormCreate();
    // A double click on the version line hands the diagnostic report over.
    laVersion->installEventFilter(this);
}

bool TAboutBox::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == laVersion && Event->type() == QEvent::MouseButtonDblClick) {
        AppConfig::DiagLogCopyAndAlert();
        return true;
    }
    return TLogoBase::eventFilter(Watched, Event);
}

void ShowAboutBox()
{
    TAboutBox box(MainForm());
    CentreOnScreen(&box);
    box.exec();
}
