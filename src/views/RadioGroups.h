#pragma once
// A framed group of radio buttons chosen by index, one button per item, top
// to bottom: the settings dialogs keep their choices as the index of the
// checked item.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    TRadioGroup(const QString &Caption, const QStringList &Items, QWidget *parent = nullptr);

    int Count() const;
    QRadioButton *Buttons(int Index) const;
    // The index of the checked item; -1 when none is.
    int ItemIndex() const;
    // Checks the item; an index outside the items checks none.
    void SetItemIndex(int Index);

private:
    QButtonGroup *FButtons = nullptr;
};
