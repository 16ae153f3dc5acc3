#include "PartnerStatusIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A broad arrow across the picture, pointing right or left.
QPainterPath Arrow(bool Right)
{
    const auto x = [Right](qreal X) { return Right ? X : TPartnerStatusIcons::Size - X; };
    QPainterPath arrow;
    arrow.moveTo(x(1), 4);
    arrow.lineTo(x(6), 4);
    arrow.lineTo(x(6), 1);
    arrow.lineTo(x(11), 6);
    arrow.lineTo(x(6), 11);
    arrow.lineTo(x(6), 8);
    arrow.lineTo(x(1), 8);
    arrow.closeSubpath();
    return arrow;
}

QPixmap Draw(TPartnerFlag Status)
{
    QPixmap pix(TPartnerStatusIcons::Size, TPartnerStatusIcons::Size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    switch (Status) {
    case psCustomer:
        // Goods going out: a green arrow to the right.
        p.setBrush(QColor(0, 160, 0));
        p.drawPath(Arrow(true));
        break;
    case psSupplier:
        // Resources coming in: a blue arrow to the left.
        p.setBrush(QColor(0, 64, 208));
        p.drawPath(Arrow(false));
        break;
    case psInvestor:
        // Fixed assets: a brown building under a roof.
        p.setBrush(QColor(160, 96, 32));
        p.drawRect(QRectF(2.5, 5.5, 7, 5));
        p.drawPolygon(QPolygonF({QPointF(1, 5.5), QPointF(6, 1), QPointF(11, 5.5)}));
        break;
    case psService:
        // Work and services: an orange disc with a white centre (a gear's hub).
        p.setBrush(QColor(240, 144, 0));
        p.drawEllipse(QRectF(1, 1, 10, 10));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(4, 4, 4, 4));
        break;
    default:
        break;
    }
    p.end();
    return pix;
}

} // namespace

TPartnerStatusIcons::TPartnerStatusIcons()
{
    for (int s = psCustomer; s <= psService; ++s)
        m_icons[size_t(s - psCustomer)] = Draw(TPartnerFlag(s));
}

const QPixmap &TPartnerStatusIcons::Icon(TPartnerFlag Status) const
{
    if (Status < psCustomer || Status > psService)
        return m_none;
    return m_icons[size_t(Status - psCustomer)];
}
