#pragma once
// What a user sees wrong in a window's layout, found from outside: a visible
// control drawn over a visible sibling, a control smaller than the size it
// asks for (its size hint), and a text (a label, a button's caption, a grid's
// header or row name) cut by the control or cell it is drawn in. Each widget
// is painted alone onto a recording device (PaintedTexts.h); a text whose
// extent leaves the clip it was drawn under is cut. A grid's viewport shows
// only part of its columns and rows: texts cut by the viewport's own right or
// bottom edge are scrolled out of sight, not cut.

#include "PaintedTexts.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QLineEdit>
#include <QMenu>
#include <QRubberBand>
#include <QSizeGrip>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace layout_faults {

inline QString Describe(const QWidget *W)
{
    QString name = W->objectName().isEmpty() ? QString::fromLatin1(W->metaObject()->className()) : W->objectName();
    return name;
}

// Widgets that float over others by design.
inline bool Floats(const QWidget *W)
{
    // A tab bar's scroll buttons stand over its tabs by design.
    if (W->parentWidget() && qobject_cast<const QTabBar *>(W->parentWidget()))
        return true;
    return W->isWindow() || qobject_cast<const QFocusFrame *>(W) || qobject_cast<const QRubberBand *>(W) ||
           qobject_cast<const QSizeGrip *>(W) || qobject_cast<const QMenu *>(W);
}

// The inner parts a compound control sizes itself (the line edit of a spin
// box or of an editable combo box, the icon buttons of a line edit): the
// control around them is what the check measures.
inline bool InnerPart(const QWidget *W)
{
    const QWidget *p = W->parentWidget();
    return p && (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p) ||
                 qobject_cast<const QLineEdit *>(p));
}

inline bool IsViewport(const QWidget *W)
{
    const auto *area = W->parentWidget() ? qobject_cast<const QAbstractScrollArea *>(W->parentWidget()) : nullptr;
    return area && area->viewport() == W;
}

// A text a viewport scrolled out of sight on the right or at the bottom.
inline bool ScrolledAway(const QWidget *W, const PaintedText &T)
{
    // Tabs that do not fit scroll under the tab bar's scroll buttons.
    if (qobject_cast<const QTabBar *>(W))
        return true;
    if (!IsViewport(W) && !qobject_cast<const QAbstractScrollArea *>(W))
        return false;
    const QRectF all(QPointF(0, 0), QSizeF(W->size()));
    return T.Box.right() > all.right() - 0.5 || T.Box.bottom() > all.bottom() - 0.5;
}

} // namespace layout_faults

// The faults of Form's layout as it is shown now, one line each. Texts a
// grid paints in its cells (headers, row names) are left out unless Cells is
// set.
inline QStringList LayoutFaults(QWidget *Form, bool Cells = false)
{
    using namespace layout_faults;
    QStringList faults;
    QList<QWidget *> widgets{Form};
    for (QWidget *w : Form->findChildren<QWidget *>())
        if (!Floats(w) && w->isVisibleTo(Form))
            widgets << w;
    for (QWidget *w : widgets) {
        // Siblings drawn over each other.
        QList<QWidget *> children;
        for (QObject *o : w->children())
            if (auto *c = qobject_cast<QWidget *>(o); c && !Floats(c) && c->isVisibleTo(Form) && !c->geometry().isEmpty())
                children << c;
        for (int i = 0; i < children.size(); ++i)
            for (int j = i + 1; j < children.size(); ++j)
                if (children[i]->geometry().intersects(children[j]->geometry()))
                    faults << QStringLiteral("%1 and %2 overlap in %3").arg(Describe(children[i]), Describe(children[j]),
                                                                              Describe(w));
        // A control smaller than the size it asks for (a box or a button
        // without text shrunk to a few pixels, a field narrower than its
        // figure or lower than one line of text). A text that wraps asks for
        // the height of its lines at the width it has; a size a control
        // ignores is not asked for. A panel is as good as the controls it
        // lays out, each checked here. A scroll area (a grid) shows what it
        // holds at any size, a row or two; tabs that do not fit scroll under
        // their tab bar's buttons.
        if (w != Form && !IsViewport(w) && !InnerPart(w) && w->layout() == nullptr &&
            !qobject_cast<QAbstractScrollArea *>(w)) {
            const auto *tabs = qobject_cast<const QTabBar *>(w);
            QSize wanted = tabs && tabs->usesScrollButtons() ? w->minimumSizeHint() : w->sizeHint();
            if (w->hasHeightForWidth())
                wanted = QSize(w->minimumSizeHint().width(), w->heightForWidth(w->width()));
            if (w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
                wanted.setWidth(-1);
            if (w->sizePolicy().verticalPolicy() == QSizePolicy::Ignored)
                wanted.setHeight(-1);
            if ((wanted.width() > 0 && w->width() < wanted.width()) ||
                (wanted.height() > 0 && w->height() < wanted.height()))
                faults << QStringLiteral("%1 squeezed to %2x%3 (it asks for %4x%5) in %6")
                              .arg(Describe(w))
                              .arg(w->width()).arg(w->height())
                              .arg(wanted.width()).arg(wanted.height())
                              .arg(w->parentWidget() ? Describe(w->parentWidget()) : QString());
        }
        // Texts cut by their clip.
        if (w->size().isEmpty() || (!Cells && IsViewport(w)))
            continue;
        TextRecordingDevice device(w->size());
        w->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
        for (const PaintedText &t : device.Texts())
            if (!t.Text.trimmed().isEmpty() && t.Cut() && !ScrolledAway(w, t))
                faults << QStringLiteral("«%1» cut in %2 (%3,%4 %5x%6 in %7,%8 %9x%10)")
                              .arg(t.Text, Describe(w))
                              .arg(t.Box.x()).arg(t.Box.y()).arg(t.Box.width()).arg(t.Box.height())
                              .arg(t.Clip.x()).arg(t.Clip.y()).arg(t.Clip.width()).arg(t.Clip.height());
    }
    faults.removeDuplicates();
    return faults;
}
