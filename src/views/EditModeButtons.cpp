#include "views/EditModeButtons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QToolButton>

#include <array>

TEditModeButtons CreateEditModeButtons(QWidget *ToolBar, QObject *Context, std::function<void()> OnEditZ,
                                       std::function<void()> OnEditRight, std::function<void()> OnEditDown)
{
    TEditModeButtons buttons;
    buttons.Panel = new QFrame(ToolBar);
    buttons.Panel->setFrameShape(QFrame::NoFrame);
    buttons.Panel->setFixedWidth(94);
    auto *row = new QHBoxLayout(buttons.Panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto make = [&](const QString &Hint) {
        auto *b = new QToolButton(buttons.Panel);
        b->setToolTip(Hint);
        b->setCheckable(true);
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    buttons.EditZ = make(QStringLiteral("Режим ввода данных по периоду"));
    buttons.EditRight = make(QStringLiteral("Режим ввода данных по строке"));
    buttons.EditDown = make(QStringLiteral("Режим ввода данных по колонке"));

    const std::array<QToolButton *, 3> group{buttons.EditZ, buttons.EditRight, buttons.EditDown};
    const std::array<std::function<void()>, 3> handlers{std::move(OnEditZ), std::move(OnEditRight),
                                                        std::move(OnEditDown)};
    for (std::size_t i = 0; i < group.size(); ++i) {
        QToolButton *b = group[i];
        QObject::connect(b, &QToolButton::clicked, Context, [b, group, handler = handlers[i]] {
            if (b->isChecked())
                for (QToolButton *other : group)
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
