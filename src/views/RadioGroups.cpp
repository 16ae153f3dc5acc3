/*
 * Builds a framed column of exclusive radio buttons. Each button's group id is its item's index,
 * so the lookup, the checked index and the setter all work through that id.
 */
#include "views/RadioGroups.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString &Caption, const QStringList &Items, QWidget *parent)
    : QGroupBox(Caption, parent), FButtons(new QButtonGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < Items.size(); ++i) {
        auto *button = new QRadioButton(Items[i], this);
        FButtons->addButton(button, i);
        layout->addWidget(button);
    }
}

int TRadioGroup::Count() const
{
    return int(FButtons->buttons().size());
}

QRadioButton *TRadioGroup::Buttons(int Index) const
{
    return qobject_cast<QRadioButton *>(FButtons->button(Index));
}

int TRadioGroup::ItemIndex() const
{
    return FButtons->checkedId();
}

void TRadioGroup::SetItemIndex(int Index)
{
    // The lookup gives null for an id the group lacks, so -1 or, with three items, 3 falls through
    // to the clearing below.
    if (QRadioButton *button = Buttons(Index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; lift that to clear it.
    if (QAbstractButton *checked = FButtons->checkedButton()) {
        FButtons->setExclusive(false);
        checked->setChecked(false);
        FButtons->setExclusive(true);
    }
}
