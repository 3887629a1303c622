#pragma once
// The closing of the order on the sale screen: the session check, the
// question, the drawer, the coupon of the configured model, then the
// booking, and the screen ready for the next order.
#include "ilha/sale/coupon_sequences.h"

namespace vexo::ilha {

class TVendaFrm;

// What the coupon reads of the sale screen and the customer's CADASTRO row.
CouponInput couponInput(TVendaFrm& window);

// FecharPedido's work. A coupon printed for an order whose booking failed
// leaves the order on the screen marked printed: the next closing books it
// without printing again.
void closeOrder(TVendaFrm& window);

}  // namespace vexo::ilha
