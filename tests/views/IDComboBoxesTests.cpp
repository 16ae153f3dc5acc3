/*
 * Checks three independent view helpers: the mapping between combo box entries and integer
 * identifiers, the resolution a fixer keeps for its form, and a frame style that depends on a
 * global switch.
 */
#include "views/IDComboBoxes.h"
#include "views/PanelStyles.h"
#include "views/QivFixers.h"

#include "core/Exceptions.h"

#include <QFrame>

#include <gtest/gtest.h>

TEST(IDComboBox, MapsIdentifiersToEntries)
{
    TIDComboBox c;
    EXPECT_EQ(c.AddItem(QStringLiteral("A"), 0), 0);
    EXPECT_EQ(c.AddItem(QStringLiteral("B"), 7), 1);
    // Inserting at 1 pushes B from index 1 to 2, which is why the lookup of 7 below expects 2.
    EXPECT_EQ(c.InsertItem(1, QStringLiteral("C"), -3), 1);
    // An entry added without an identifier reads back as -10000, distinct from the -1 given for a
    // bad index.
    c.addItem(QStringLiteral("untagged"));
    EXPECT_EQ(c.AddItem(QStringLiteral("B2"), 7), 4);

    // Entries: A(0), C(-3), B(7), untagged, B2(7).
    const int ids[] = {0, -3, 7, -10000, 7};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c.GetIDByIndex(i), ids[i]) << i;
    EXPECT_EQ(c.GetID(-1), -1);
    EXPECT_EQ(c.GetID(5), -1);

    EXPECT_EQ(c.GetIndexByID(7), 2) << "the first entry with the identifier";
    EXPECT_EQ(c.GetIndexByID(8), -1);
    EXPECT_EQ(c.SetItemByID(-3), -3);
    EXPECT_EQ(c.currentIndex(), 1);
    EXPECT_EQ(c.ItemID(), -3);
    // An unknown identifier clears the selection instead of keeping the previous entry.
    EXPECT_EQ(c.SetItemByID(42), -1);
    EXPECT_EQ(c.currentIndex(), -1);
    EXPECT_EQ(c.GetItemID(), -1);

    c.SetID(3, 11);
    EXPECT_EQ(c.GetIndexByID(11), 3);
    for (int bad : {5, -1}) {
        try {
            c.SetID(bad, 1);
            // Reached only when SetID returns without throwing.
            ADD_FAILURE() << bad;
        } catch (const EListError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(bad));
        }
    }
}

TEST(QivFixer, RecordsTheScreenResolutionOnly)
{
    QFrame form;
    const QSize size(300, 200);
    form.resize(size);
    auto *fixer = new TQivFixer(&form);
    EXPECT_EQ(fixer->LastPixelsPerInch(), TQivFixer::ScreenPixelsPerInch());
    // The offset of 24 makes the stored value differ, so the next check proves that Loaded resets
    // it.
    fixer->SetLastPixelsPerInch(TQivFixer::ScreenPixelsPerInch() + 24);
    fixer->Loaded();
    EXPECT_EQ(fixer->LastPixelsPerInch(), TQivFixer::ScreenPixelsPerInch());
    EXPECT_EQ(form.size(), size);
}

TEST(PanelStyles, ThemedLookOnlyWithStyleServices)
{
    // The switch is global, so its value is put back at the end for other tests.
    const bool saved = StyleServicesEnabled;
    QFrame panel;
    panel.setFrameStyle(QFrame::Panel | QFrame::Raised);

    StyleServicesEnabled = false;
    ApplyThemedPanelStyle(&panel, true);
    EXPECT_EQ(panel.frameStyle(), QFrame::Panel | QFrame::Raised);
    EXPECT_FALSE(panel.autoFillBackground());

    StyleServicesEnabled = true;
    ApplyThemedPanelStyle(nullptr, true);
    ApplyThemedPanelStyle(&panel, true);
    EXPECT_EQ(panel.frameStyle(), QFrame::Box | QFrame::Plain);
    EXPECT_TRUE(panel.autoFillBackground());
    StyleServicesEnabled = saved;
}
