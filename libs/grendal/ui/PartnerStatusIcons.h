#pragma once
// The four status pictures of the partner lists (buyer of products, supplier
// of resources, supplier of fixed and intangible assets, supplier of work and
// services), drawn in code at 12 x 12 on a transparent ground. Each dialog
// draws its own set and frees it with itself.

#include "core/FlagLetters.h"

#include <QPixmap>

#include <array>

class TPartnerStatusIcons
{
public:
    static constexpr int Size = 12;
    static constexpr int Gap = 2;

    TPartnerStatusIcons();
    // The picture of psCustomer .. psService; an empty one for any other flag.
    const QPixmap &Icon(TPartnerFlag Status) const;

private:
    std::array<QPixmap, 4> m_icons;
    QPixmap m_none;
};
