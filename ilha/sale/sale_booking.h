#pragma once
// The booking of a closed sale, without widgets: the order row, its items,
// the shop stock, the serial units sold, the waiting fuelings sold and the
// cash session's totals, in a transaction of its own, so that a sale is
// stored whole or not at all.
//
// It runs in two steps around the coupon: reserve() locks what the sale
// sells (the waiting fuelings and the serial units, which another island
// may be selling at the same moment), checks the open cash session and
// every value against its column, before anything is printed; book() then
// writes and commits. A refusal or a failure rolls everything back.
#include <QString>
#include <stdexcept>

#include "ilha/sale/sale_order.h"
#include "shared/db/transaction.h"

namespace vexo::ilha {

// The cash session open at the point of sale: its last CAIXAOPCL row, when
// that row's STATE is 1.
std::optional<int> openCashSession(db::Transaction& transaction, int codPdv);

// The payment kinds' texts; the index is the payment code (0 is none).
QString paymentText(int kind);

// A sale the booking refuses before anything is printed; the text is for
// the cashier.
class SaleRefused : public std::runtime_error {
 public:
  explicit SaleRefused(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// What the booking reads of the sale screen.
struct SaleToBook {
  const SaleOrder* order = nullptr;
  int attendant = 0;      // COD_FRENTISTA
  int paymentKind = 0;    // 1 Dinheiro ... 4 Outros
  QString customerLabel;  // the customer's name or "Venda Avulso."
  int codPdv = 0;         // [ECF] CodPDV
};

class SaleBooking {
 public:
  SaleBooking(const db::Attachment& attachment, SaleToBook sale);
  ~SaleBooking();
  SaleBooking(const SaleBooking&) = delete;
  SaleBooking& operator=(const SaleBooking&) = delete;

  // Locks the sold fuelings and serial units, checks the session and the
  // values. Throws SaleRefused (everything released) when the sale cannot
  // be booked.
  void reserve();
  // Writes the sale and commits; returns the new order's COD_PEDIDOS. Any
  // failure rolls back and throws.
  int book();

 private:
  void lockFueling(const SaleRow& row);
  void lockSerialUnit(const SaleRow& row);
  int insertOrder();
  void insertItem(int order, int number, const SaleRow& row);
  void lowerStock(const SaleRow& row);
  void addToSession();

  db::Transaction transaction_;
  SaleToBook sale_;
  int session_ = 0;
  bool reserved_ = false;
};

}  // namespace vexo::ilha
