/*
 * Builds the modal windows around writing a document and turns what the user does in them into
 * values the caller reads afterwards. In the overwrite question both radio buttons feed Choose,
 * which sets the action number; done clears it unless the dialog was accepted, and showEvent
 * starts it afresh. The save dialog keeps descriptions and patterns in one alternating list, so
 * SetFilter has to run before SetExportIndex or CurrentExt can find an extension. The notice
 * stores its file and code in Execute for a later double click. The progress window passes Cancel
 * and Escape to one handler and stays open until its owner closes it.
 */
#include "views/DocumentDialogs.h"

#include "core/HelpContexts.h"
#include "core/MessageService.h"
#include "views/WindowServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ---- TRewriteDlg -----------------------------------------------------------------------


TRewriteDlg::TRewriteDlg(QWidget *Parent, bool HeaderGroup) : QDialog(Parent), m_bHeaderGroup(HeaderGroup)
{
    setObjectName(u"RewriteDlg"_s);
    setWindowTitle(u"Запрос"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedWidth(344);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QFrame(this);
    top->setFrameShape(QFrame::Panel);
    top->setFrameShadow(QFrame::Sunken);
    top->setFixedHeight(95);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(8, 8, 8, 8);
    m_pLabel = new QLabel(top);
    m_pLabel->setAlignment(Qt::AlignCenter);
    m_pLabel->setWordWrap(true);
    // The label paints its Window colour only with this on; without it the background set in the
    // palette below would not show.
    m_pLabel->setAutoFillBackground(true);
    QFont bold = m_pLabel->font();
    bold.setBold(true);
    m_pLabel->setFont(bold);
    QPalette pal = m_pLabel->palette();
    pal.setColor(QPalette::Window, HeaderGroup ? QColor(0xFF, 0xFF, 0xE1) : QColor(0xCC, 0xFF, 0xCC));
    m_pLabel->setPalette(pal);
    topLayout->addWidget(m_pLabel);
    layout->addWidget(top);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(8, 8, 8, 8);
    auto *picture = new QLabel(this);
    picture->setFixedWidth(36);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    middle->addWidget(picture);
    m_pRadioGroup = new TkyfGroupBox(this);
    m_pRadioGroup->setTitle(u" Ваш выбор "_s);
    m_pRadioGroup->SetAlignment(alTopCenter);
    auto *radios = new QVBoxLayout(m_pRadioGroup);
    radios->setContentsMargins(12, 20, 12, 8);
    m_pOverWrite = new QRadioButton(u"Переписать"_s, m_pRadioGroup);
    m_pAppend = new QRadioButton(u"Дописать в конец"_s, m_pRadioGroup);
    // Checked before toggled is connected, so Choose does not run here, where m_pSmartPanel is
    // still null. m_nAction already starts at 1, which matches this button.
    m_pOverWrite->setChecked(true);
    radios->addWidget(m_pOverWrite);
    radios->addWidget(m_pAppend);
    middle->addWidget(m_pRadioGroup, 1);
    layout->addLayout(middle);

    m_pSmartPanel = new TkyfGroupBox(this);
    auto *smart = new QVBoxLayout(m_pSmartPanel);
    smart->setContentsMargins(12, 8, 12, 8);
    m_pHeader = new QCheckBox(u"Выводить шапку документа"_s, m_pSmartPanel);
    smart->addWidget(m_pHeader);
    auto *smartRow = new QHBoxLayout;
    smartRow->setContentsMargins(8, 0, 8, 0);
    // The extra row exists for its side margins: the outer layout has none of its own.
    smartRow->addWidget(m_pSmartPanel);
    layout->addLayout(smartRow);
    m_pSmartPanel->setVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 8, 8, 8);
    auto *ok = new QPushButton(u"OK"_s, this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(u"Отмена"_s, this);
    auto *help = new QPushButton(u"Помощь"_s, this);
    help->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    // The dialog keeps to the size hint of its layout, so it grows when Choose shows the header
    // panel and shrinks back when the panel is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(kRewriteHelpContext); });
    // One switch of the radio buttons emits toggled twice, off for the old button and on for the
    // new one. Acting on the "on" half alone gives a single Choose for each switch.
    connect(m_pOverWrite, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            Choose(1);
    });
    connect(m_pAppend, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            Choose(2);
    });
    connect(m_pHeader, &QCheckBox::toggled, this, [this](bool On) { m_bHeaderPrint = On; });
}

// The path must already use native separators, since it is split on them; SetFileName converts it
// first. A path of one or two parts comes back unchanged, and a long file name can leave the
// result wider than Width.
QString ShortenedPath(const QString &Path, const QFontMetrics &Metrics, int Width)
{
    // Folders from the second on give way to "..." one by one until the
    // name fits; the first and the file's own name always stay.
    const QChar separator = QDir::separator();
    QStringList parts = Path.split(separator);
    QString shown = Path;
    // With "C:\A\B\F.TXT" the first pass gives "C:\...\B\F.TXT" and the second "C:\...\F.TXT";
    // then 4 - 3 is no longer above 1 and the loop ends, whatever the width. Each pass builds from
    // the untouched parts, so there is one "..." however many folders go.
    for (int replaced = 1; Metrics.horizontalAdvance(shown) > Width && parts.size() - replaced > 1; ++replaced) {
        QStringList kept = parts.mid(0, 1);
        kept << u"..."_s;
        kept << parts.mid(1 + replaced);
        shown = kept.join(separator);
    }
    return shown;
}

// The stored name is itself converted to native separators and capitals, so FileName() returns
// that form and not the argument. Only the header variant shortens the path; the other one leaves
// a long name to word wrap.
void TRewriteDlg::SetFileName(const QString &Value)
{
    m_strFileName = QDir::toNativeSeparators(Value).toUpper();
    if (m_bHeaderGroup) {
        // The text width in pixels: 344 less the 8 on either side of the label and 16 more, which
        // is 312 for a label without a frame. The 344 repeats the width set in the constructor, so
        // the two must change together.
        const int width = 344 - 2 * 8 - 16 - 2 * m_pLabel->frameWidth();
        m_pLabel->setText(u"Файл\n\"%1\"\nуже существует"_s.arg(
            ShortenedPath(m_strFileName, QFontMetrics(m_pLabel->font()), width)));
    } else {
        m_pLabel->setText(u"Файл \"%1\" уже существует"_s.arg(m_strFileName));
    }
}

bool TRewriteDlg::AppendEnabled() const
{
    return m_pAppend->isEnabled();
}

// Turning append off first checks the other button, whose toggled handler runs Choose(1);
// otherwise a disabled choice could stay selected with the action at 2. Turning it on leaves the
// current choice alone.
void TRewriteDlg::SetAppendEnabled(bool Value)
{
    if (!Value)
        m_pOverWrite->setChecked(true);
    m_pAppend->setEnabled(Value);
}

void TRewriteDlg::SetHeaderPrint(bool Value)
{
    // With its signals blocked the check box does not run its toggled handler, so the flag has to
    // be set by hand below; without that line HeaderPrint() would keep the old value.
    const QSignalBlocker quiet(m_pHeader);
    m_pHeader->setChecked(Value);
    m_bHeaderPrint = Value;
}

// Tag becomes the result of ActionIndex(). The header panel needs both the header variant and tag
// 2, so in the plain variant it stays hidden.
void TRewriteDlg::Choose(int Tag)
{
    m_nAction = Tag;
    m_pSmartPanel->setVisible(m_bHeaderGroup && Tag == 2);
}

void TRewriteDlg::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Every showing starts from "Переписать".
    m_pOverWrite->setChecked(true);
    m_pOverWrite->setFocus();
    // Called directly because setChecked emits nothing when the button is already checked. After a
    // cancelled run the action is 0 with this button still on, and without this call a following
    // OK would report 0.
    Choose(1);
}

// OK, Cancel, Escape and the close button all end here, so this one place clears the action for
// every unconfirmed ending. It is cleared before the base call, which emits the finished signals,
// so their receivers already see 0.
void TRewriteDlg::done(int Result)
{
    if (Result != QDialog::Accepted)
        m_nAction = 0;
    QDialog::done(Result);
}

bool TRewriteDlg::Execute()
{
    const bool ok = exec() == QDialog::Accepted;
    // Pending events, such as repaints of the windows the dialog covered, are handled before the
    // caller goes on. Other slots may therefore run before Execute returns.
    QCoreApplication::processEvents();
    return ok;
}

// ---- TFilteredTSaveDialog --------------------------------------------------------------

TFilteredTSaveDialog::TFilteredTSaveDialog(QWidget *AParent) : QFileDialog(AParent)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setOption(QFileDialog::DontUseNativeDialog);
    // The overwrite question is the export's own.
    setOption(QFileDialog::DontConfirmOverwrite);
    SetRussianFileDialogLabels(*this);
    connect(this, &QFileDialog::filterSelected, this, [this](const QString &Name) {
        // Filters count from 1 in this class and from 0 in the list, hence the + 1 below. An
        // unknown name gives -1 and is ignored.
        const int i = int(nameFilters().indexOf(Name));
        if (i >= 0)
            SetExportIndex(i + 1);
    });
}

// "A|*.a|B|*.b" becomes four items, of which A and B go to the dialog; the patterns are kept only
// as the source of the extensions. A last description without a pattern is not offered. The
// default suffix is not set here but by SetExportIndex.
void TFilteredTSaveDialog::SetFilter(const QString &Filter)
{
    m_items.clear();
    QStringList names;
    for (const QString &item : Filter.split(u'|'))
        m_items << item.trimmed();
    for (int i = 0; i + 1 < m_items.size(); i += 2)
        names << m_items[i];
    setNameFilters(names);
}

void TFilteredTSaveDialog::SetExportIndex(int N)
{
    // Filter N needs 2 * N items, as its pattern is the item at 2 * N - 1: number 2 reads item 3,
    // and "*.docx" there gives "docx". A number outside the list changes nothing.
    if (N < 1 || m_items.size() < 2 * N)
        return;
    const QString ext = QFileInfo(m_items[2 * N - 1]).suffix();
    // Comparing the number alone is not enough: m_exportIndex starts at 1 before a suffix is set,
    // so the first call with 1 must still get through.
    if (N == m_exportIndex && ext.compare(defaultSuffix(), Qt::CaseInsensitive) == 0)
        return;
    setDefaultSuffix(ext);
    m_exportIndex = N;
    // Skipped when the dialog already shows this filter, as it does when the change came from the
    // user's own choice.
    if (nameFilters().value(N - 1) != selectedNameFilter())
        selectNameFilter(nameFilters().value(N - 1));
}

QString TFilteredTSaveDialog::CurrentExt() const
{
    // Reads the dialog's selection and not m_exportIndex. A filter that is not found gives -1 + 1
    // = 0, which fails the test below and falls back to the default suffix; if that is empty too,
    // the result is a lone dot.
    const int index = int(nameFilters().indexOf(selectedNameFilter())) + 1;
    if (index >= 1 && m_items.size() >= 2 * index)
        return u'.' + QFileInfo(m_items[2 * index - 1]).suffix().trimmed();
    return u'.' + defaultSuffix();
}

// ---- TNoWordDlg ------------------------------------------------------------------------

namespace {

// A rounded card on a plain background: the shape the notice takes.
QImage NoWordPicture()
{
    QImage picture(200, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    // Without antialiasing the picture holds exactly two colours, so the edge of the circle has no
    // blended pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xF4, 0xC8));
    p.drawEllipse(QRect(4, 4, 192, 192));
    return picture;
}

} // namespace

TNoWordDlg::TNoWordDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"NoWordDlg"_s);
    setFixedSize(200, 200);
    // Created first, so the labels and the button made later lie above it.
    m_pShape = new TkyfShapedForm(this);
    m_pShape->SetPicture(NoWordPicture());
    m_pShape->move(0, 0);
    m_pShape->OnDblClick = [this] {
        // The handler reads the code and name when clicked, so it tells what the latest Execute
        // stored. The file name is put in last: a "%1" inside it is then not taken for a place to
        // fill.
        ShowInfo(u"Ошибка с кодом %1 при выводе файла \"%2\""_s.arg(m_nCode).arg(
            QDir::toNativeSeparators(m_strFileName)));
    };
    m_pWritten = new QLabel(this);
    m_pWritten->setGeometry(30, 16, 140, 40);
    m_pWritten->setAlignment(Qt::AlignCenter);
    m_pWritten->setWordWrap(true);
    QFont small(u"Century Gothic"_s);
    small.setPixelSize(11);
    m_pWritten->setFont(small);
    auto *label = new QLabel(u"Не найдено приложение для открытия файла на Вашем компьютере!"_s, this);
    m_pNotice = label;
    label->setGeometry(30, 56, 140, 70);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font(u"Century Gothic"_s);
    font.setPixelSize(13);
    font.setBold(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(pal);
    // Mouse events pass through the label, so a double click on the notice text reaches the widget
    // beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pOK = new TkyfColorButton(this);
    m_pOK->SetCaption({u"OK"_s});
    m_pOK->SetColor(QColor(0, 0x80, 0x80));
    QFont impact(u"Impact"_s);
    impact.setPixelSize(16);
    m_pOK->setFont(impact);
    QPalette yellow = m_pOK->palette();
    yellow.setColor(QPalette::ButtonText, Qt::yellow);
    m_pOK->setPalette(yellow);
    m_pOK->setGeometry(50, 130, 100, 40);
    m_pOK->OnClick = [this] { accept(); };
    m_pShape->SetAlwaysMove(true);
    m_pShape->SetActive(true);
}

// True means the OK button; Escape gives false. The name and code are stored before exec, as the
// double click handler needs them while the dialog is open.
bool TNoWordDlg::Execute(const QString &FileName, int Code)
{
    m_strFileName = FileName;
    m_nCode = Code;
    // Where the file went: its name here, the whole path as the hint.
    m_pWritten->setText(u"Файл \"%1\" записан."_s.arg(QFileInfo(FileName).fileName()));
    setToolTip(QDir::toNativeSeparators(FileName));
    m_pWritten->setToolTip(toolTip());
    return exec() == QDialog::Accepted;
}

QString TNoWordDlg::Text() const
{
    return m_pWritten->text() + u'\n' + m_pNotice->text();
}

// ---- TDocumentProgressDlg ----------------------------------------------------------------

namespace {

// Text chooses both the bar style and whether text is drawn. The height of 16 is a default that
// the caller may replace, as the sub-bar does.
TkyfProgressBar *NewBar(QWidget *Parent, const QColor &Begin, const QColor &End, bool Text)
{
    auto *bar = new TkyfProgressBar(Parent);
    bar->SetOrientation(orHorizontal);
    bar->SetStyle(Text ? sExSolid : sSolid);
    bar->SetBeginColor(Begin);
    bar->SetEndColor(End);
    bar->SetShowText(Text);
    bar->setFixedHeight(16);
    return bar;
}

} // namespace

TDocumentProgressDlg::TDocumentProgressDlg(QWidget *Parent, bool SubBar)
    : QDialog(Parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(SubBar ? u"DocxProgressDlg"_s : u"RTFProgressDlg"_s);
    setWindowTitle(u" "_s);
    setFixedSize(323, SubBar ? 129 : 109);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    // The frame is placed by hand and not by a layout, so this must follow setFixedSize, which
    // gives rect() its final size.
    frame->setGeometry(rect());
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(new QLabel(u"Экспортируется в MSWord:"_s, frame));
    m_pTitle = new QLabel(frame);
    m_pTitle->setAlignment(Qt::AlignCenter);
    m_pTitle->setWordWrap(true);
    layout->addWidget(m_pTitle, 1);
    // Green bars of the DOCX library; the RTF library's runs teal to lime.
    if (SubBar) {
        m_pSubBar = NewBar(frame, QColor(0x28, 0xD3, 0x00), QColor(0x28, 0xD3, 0x00), false);
        m_pSubBar->setFixedHeight(10);
        layout->addWidget(m_pSubBar);
        m_pBar = NewBar(frame, QColor(0x28, 0xD3, 0x00), QColor(0x28, 0xD3, 0x00), false);
    } else {
        m_pBar = NewBar(frame, QColor(0, 0x80, 0x80), QColor(0, 0xFF, 0), true);
    }
    layout->addWidget(m_pBar);
    m_pCancel = new QPushButton(u"Отмена"_s, frame);
    m_pCancel->setDefault(true);
    m_pCancel->setEnabled(false);
    layout->addWidget(m_pCancel, 0, Qt::AlignRight);
    // A click only calls the handler and leaves the window open; ending the run and closing the
    // window are up to the handler's owner.
    connect(m_pCancel, &QPushButton::clicked, this, [this] {
        if (m_OnTerminate)
            m_OnTerminate();
    });
}

void TDocumentProgressDlg::SetRange(int Value)
{
    // A value below the minimum is raised to it, so the range cannot turn inside out when there is
    // nothing to count.
    m_pBar->SetMax(std::max(Value, m_pBar->Min()));
}

void TDocumentProgressDlg::SetSubRange(int Value)
{
    if (m_pSubBar)
        m_pSubBar->SetMax(std::max(Value, m_pSubBar->Min()));
}

void TDocumentProgressDlg::SetPosition(int Value)
{
    // A value out of range is dropped, not clamped: with a maximum of 10, position 11 leaves the
    // bar where it was. SetRange therefore has to come before the first position.
    if (Value >= m_pBar->Min() && Value <= m_pBar->Max())
        m_pBar->SetPosition(Value);
}

void TDocumentProgressDlg::SetSubPosition(int Value)
{
    if (m_pSubBar && Value >= m_pSubBar->Min() && Value <= m_pSubBar->Max()) {
        m_pSubBar->SetPosition(Value);
        // Painted at once, so the bar moves even while the export keeps the event loop from
        // running.
        m_pSubBar->repaint();
    }
}

int TDocumentProgressDlg::Position() const
{
    return m_pBar->Position();
}

int TDocumentProgressDlg::SubPosition() const
{
    return m_pSubBar ? m_pSubBar->Position() : 0;
}

void TDocumentProgressDlg::SetTitle(const QString &Value)
{
    m_pTitle->setText(Value);
    m_pTitle->repaint();
}

void TDocumentProgressDlg::SetOnTerminate(std::function<void()> Handler)
{
    m_OnTerminate = std::move(Handler);
    // Tests the member, as Handler has been moved from. An empty handler disables Cancel again.
    m_pCancel->setEnabled(bool(m_OnTerminate));
}

// The base reject is not called, so Escape and close() leave the window open, and without a
// handler they do nothing. The owner ends it with accept, done or hide.
void TDocumentProgressDlg::reject()
{
    // Escape is Cancel, never a silent close of a running export.
    if (m_OnTerminate)
        m_OnTerminate();
}
