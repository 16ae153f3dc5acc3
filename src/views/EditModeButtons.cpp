/*
 * Builds a small group of checkable tool buttons and makes the last chosen one survive in the
 * window's view parameters. CreateEditModeButtons wires each button to release its siblings and
 * then call its handler. KeepEditMode works on the buttons it returned: it replays the stored mode
 * as a click, so the same wiring runs, and only then starts recording clicks.
 */
#include "views/EditModeButtons.h"

#include "core/ViewParams.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QToolButton>

#include <vector>

TEditModeButtons CreateEditModeButtons(QWidget *ToolBar, QObject *Context, std::function<void()> OnEditZ,
                                       std::function<void()> OnEditRight, std::function<void()> OnEditDown,
                                       quint8 Offered)
{
    constexpr int kButtonWidth = 30;
    constexpr int kSpacing = 2;
    TEditModeButtons buttons;
    buttons.Panel = new QFrame(ToolBar);
    buttons.Panel->setFrameShape(QFrame::NoFrame);
    auto *row = new QHBoxLayout(buttons.Panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);

    struct Made {
        QToolButton *Button;
        std::function<void()> Handler;
    };
    std::vector<Made> group;
    auto make = [&](TEditModeButton Which, const QString &Glyph, const QString &Hint, std::function<void()> Handler) {
        // Offered is a set of bits: 5 makes Z and Down, and EditRight stays null with its handler
        // dropped. The cast gives both returns of the lambda the same type.
        if (!(Offered & Which))
            return static_cast<QToolButton *>(nullptr);
        auto *b = new QToolButton(buttons.Panel);
        b->setText(Glyph);
        b->setToolTip(Hint);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        group.push_back({b, std::move(Handler)});
        return b;
    };
    buttons.EditZ = make(ebEditZ, QStringLiteral("Z"), QStringLiteral("Режим ввода данных по периоду"), std::move(OnEditZ));
    buttons.EditRight =
        make(ebEditRight, QStringLiteral("→"), QStringLiteral("Режим ввода данных по строке"), std::move(OnEditRight));
    buttons.EditDown =
        make(ebEditDown, QStringLiteral("↓"), QStringLiteral("Режим ввода данных по колонке"), std::move(OnEditDown));
    const int count = int(group.size());
    // Three buttons take 3 * 30 + 2 * 2 = 94 pixels and one takes 30; the max keeps an empty group
    // at 0 instead of -2.
    buttons.Panel->setFixedWidth(count * kButtonWidth + std::max(0, count - 1) * kSpacing);

    // Gathered after all buttons are made, because each connection below copies the list;
    // connecting inside make would leave out the later buttons.
    std::vector<QToolButton *> members;
    for (const Made &m : group)
        members.push_back(m.Button);
    for (const Made &m : group) {
        QToolButton *b = m.Button;
        // Connected to clicked and not toggled: setChecked(false) on a sibling emits no clicked,
        // so its handler does not run. A click that lifts the pressed button touches no other,
        // which leaves none down.
        QObject::connect(b, &QToolButton::clicked, Context, [b, members, handler = m.Handler] {
            if (b->isChecked())
                for (QToolButton *other : members)
                    if (other != b)
                        other->setChecked(false);
            if (handler)
                handler();
        });
    }
    if (QLayout *bar = ToolBar->layout())
        bar->addWidget(buttons.Panel);
    return buttons;
}

namespace {

QString EditModeParamName()
{
    return QStringLiteral("EditMode");
}

} // namespace

void KeepEditMode(const TEditModeButtons &Buttons, TVWParams *Params, QObject *Context)
{
    if (!Params)
        return;
    const std::pair<QToolButton *, const char *> modes[] = {
        {Buttons.EditZ, "Z"}, {Buttons.EditRight, "Right"}, {Buttons.EditDown, "Down"}};
    const TVWParam *kept = Params->FindParam(EditModeParamName());
    // A missing or null parameter gives an empty name, which matches no mode, so the opening mode
    // stays.
    const QString name = kept && !kept->IsNull() ? kept->AsString() : QString();
    // Offered: enabled, and neither the button nor a widget holding it in
    // the window hidden on purpose (a window not shown yet shows nothing).
    const auto offered = [](QToolButton *b) {
        if (!b || !b->isEnabled())
            return false;
        for (const QWidget *w = b; w && !w->isWindow(); w = w->parentWidget())
            if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden))
                return false;
        return true;
    };
    // "None" is stored when the user lifted the last button, so the pressed one is clicked to lift
    // it again.
    if (name == QLatin1String("None")) {
        for (const auto &[b, mode] : modes)
            if (offered(b) && b->isChecked())
                b->click();
    } else {
        // With "Right" kept and Z down, the click presses EditRight, releases Z and calls the
        // handler. A button already down is skipped, since a click would lift it.
        for (const auto &[b, mode] : modes)
            if (name == QLatin1String(mode) && offered(b) && !b->isChecked())
                b->click();
    }
    // Connected after the restoring clicks, so those are not saved again. Params is held as a
    // plain pointer and must outlive these connections.
    for (const auto &entry : modes) {
        QToolButton *b = entry.first;
        const char *mode = entry.second;
        if (!b)
            continue;
        QObject::connect(b, &QToolButton::clicked, Context, [Params, b, mode] {
            // Looked up at each click and created on first use. Releasing a sibling emits no
            // clicked, so a switch from Z to Right writes "Right" once and no "None".
            TVWParam *p = Params->FindParam(EditModeParamName());
            if (!p)
                p = Params->CreateParam(vwString, EditModeParamName());
            p->SetAsString(b->isChecked() ? QLatin1String(mode) : QStringLiteral("None"));
            SaveVWParamsToSettings(Params);
        });
    }
}
