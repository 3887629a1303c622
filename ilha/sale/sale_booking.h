#pragma once
// The booking of a closed sale, without widgets: the order row, its items,
// the shop stock, the serial units sold, the waiting fuelings sold and the
// cash session's totals, in a transaction of its own, so that a sale is
// stored whole or not at all.
//
// It runs in two steps around the coupon. reserve(), before anything is
// printed, checks the open cash session and every value against its column
// and commits a reservation (ILHA_RESERVA): the sale as it will be booked,
// the coupon number the printer will give it, and its waiting fuelings and
// serial units, which no other island can take while it stands. book()
// then writes the sale and deletes the reservation in one commit. A
// reservation left behind (a crash, a lost connection, a refused booking)
// is settled against the printer (sale_settlement.h).
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

#include "ilha/sale/sale_order.h"
#include "shared/db/transaction.h"
#include "shared/ui/error_message.h"

namespace vexo::ilha {

// A cash session of a point of sale: the last CAIXAOPCL row of the point
// of sale decides, and only STATE 1 is open.
struct CashSession {
  int code = 0;   // CODCAIXAOPCL
  int state = 0;  // STATE; 1 is open
  bool open() const { return state == 1; }
};

// The last session of the point of sale, or none. Throws db::DbError.
std::optional<CashSession> lastCashSession(db::Transaction& transaction, int codPdv);

// The cash session open at the point of sale: its last CAIXAOPCL row, when
// that row's STATE is 1.
std::optional<int> openCashSession(db::Transaction& transaction, int codPdv);

// The payment kinds' texts; the index is the payment code (0 is none).
QString paymentText(int kind);
// The cash session's column of a payment kind (EMDINHEIRO ... EMOUTROS).
QString cashSessionColumn(int kind);

// A sale the booking refuses before anything is printed; the text is for
// the cashier.
class SaleRefused : public UserError {
 public:
  using UserError::UserError;
};

// What the booking reads of the sale screen.
struct SaleToBook {
  const SaleOrder* order = nullptr;
  int attendant = 0;      // COD_FRENTISTA
  int paymentKind = 0;    // 1 Dinheiro ... 4 Outros
  QString customerLabel;  // the customer's name or "Venda Avulso."
  int codPdv = 0;         // [ECF] CodPDV
};

// A reservation read back from the database, with the sale it holds.
// The expected COO of a sale whose model prints no coupon, once the sale is
// past the step where a coupon would print: it is to be booked.
inline constexpr int kNoCouponToPrint = 0;

struct Reservation {
  int key = 0;                     // COD_ILHA_RESERVA
  int printerModel = 0;            // MODELO_ECF
  std::optional<int> expectedCoo;  // none: not printed (or no coupon, not yet past its printing)
  bool couponCancelled = false;    // its coupon was to be cancelled while open: never booked
  QString printerSerial;           // ECF_SERIE: the printer it was to print on (empty: unknown)
  QDateTime made;                  // DATAHORA
  int decision = 0;                // DECISAO: a supervisor's 1 book, 2 release (0 none)
  QString heldForSupervisor;       // RETIDA: why only a supervisor's decision settles it (empty: none)
  SaleOrder order;
  int attendant = 0, paymentKind = 0;
  QString customerLabel;
  SaleToBook sale(int codPdv) const { return {&order, attendant, paymentKind, customerLabel, codPdv}; }
};

// The island a reservation belongs to: this machine and program folder.
QString islandName();
// The reservations this island left at its point of sale, oldest first.
std::vector<Reservation> reservationsOf(const db::Attachment& attachment, int codPdv);
// Takes the reservation for settling: false while the island that made it
// holds it (its coupon may be printing), or when it is gone.
bool takeReservation(db::Transaction& transaction, int key);
// Whether the reservation is still there (not booked nor released).
bool reservationStands(const db::Attachment& attachment, int key);
// What a settlement did with a reservation, kept (ILHA_AVISO) until the
// cashier is told.
// Undone: a booked sale whose coupon the cashier cancelled, its undo
// finished by a settlement (the island stopped or lost the database in
// between).
enum class NoticeKind { Booked = 1, Cancelled = 2, Released = 3, Undone = 4 };
struct Notice {
  NoticeKind kind = NoticeKind::Released;
  QString text;  // the sale: when, items, amount, fuelings
};
// Records the notice in the transaction that settles its reservation.
void addNotice(db::Transaction& transaction, int codPdv, const Notice& notice);
// The notices not yet told at this island's point of sale, oldest first,
// and their keys, to be deleted once told.
std::vector<std::pair<int, Notice>> noticesOf(const db::Attachment& attachment, int codPdv);
void dropNotices(const db::Attachment& attachment, const std::vector<int>& keys);
// A reservation's sale for the cashier: when, items, amount and fuelings.
QString describeSale(const Reservation& reservation);

// Drops a reservation (its sale was not printed): what it held is free
// again; the notice, when given, is recorded with it. A reservation held
// for the supervisor (RETIDA) goes only by the supervisor's release: false
// when it stays.
bool releaseReservation(const db::Attachment& attachment, int key, const std::optional<Notice>& notice = {},
                        int codPdv = 0);
// Records, before its open coupon is cancelled, that the reservation's sale
// is never to be booked (CUPOM_CANCELADO).
void markCouponCancelled(db::Transaction& transaction, int key);
// Withdraws that record: the coupon was not cancelled after all, and stands.
void unmarkCouponCancelled(db::Transaction& transaction, int key);

// Why a waiting fueling cannot be sold while a reservation holds it, for
// the cashier (this island's held sale, or another island's); empty when
// none holds it.
QString heldFueling(db::Transaction& transaction, int fuelingCode, const QString& pump, int codPdv);

// The columns of a waiting fueling (BICOENC_TEMP) and of a serial unit
// (PRODUTOS_NSERIE) a booked coupon keeps, to put them back on its cancel.
extern const char* const kFuelingColumns;
extern const char* const kSerialUnitColumns;

class SaleBooking {
 public:
  SaleBooking(const db::Attachment& attachment, SaleToBook sale);
  ~SaleBooking();
  SaleBooking(const SaleBooking&) = delete;
  SaleBooking& operator=(const SaleBooking&) = delete;

  // Checks the session and the values and commits the reservation, then
  // holds it locked until book() or the end of this object. Throws
  // SaleRefused (nothing kept) when the sale cannot be booked: a fueling or
  // serial unit sold or held by another island, the session closed. Other
  // failures (the database) throw DbError.
  // `printerSerial` names the printer the coupon `expectedCoo` is expected
  // from (empty for a model that prints none).
  void reserve(int printerModel, std::optional<int> expectedCoo, const QString& printerSerial = {});
  // Books the sale of a reservation read back from the database (a
  // settlement's, or a retry's on a new connection): the coupon kept with
  // the booking is the one its reservation expected, as on the first try.
  void resume(int reservation) { reservation_ = reservation; }
  // Recorded with the booking, in its transaction (a settlement's).
  void setNotice(const Notice& notice) { notice_ = notice; }
  int reservation() const { return reservation_; }
  // Commits markCouponCancelled() for the reservation and holds it again.
  void markCouponCancelled();
  // A model that prints no coupon: commits kNoCouponToPrint as the expected
  // COO and holds the reservation again, so that a booking that fails from
  // here is booked by the settlement, not released.
  void markNothingToPrint();
  // Writes the sale, deletes its reservation and commits; returns the new
  // order's COD_PEDIDOS. Any failure rolls back and throws; the reservation
  // then stays. A reservation whose coupon was cancelled is refused.
  int book();

 private:
  void checkSale();
  void holdFueling(int reservation, const SaleRow& row);
  void holdSerialUnit(int reservation, const SaleRow& row);
  struct ReservedCoupon {
    int coo = 0;
    QString printerSerial;
  };
  std::optional<ReservedCoupon> settleReservation();
  void commitToReservation(const std::function<void()>& change);
  void lockFueling(const SaleRow& row);
  void lockSerialUnit(const SaleRow& row);
  int insertOrder();
  void insertItem(int order, int number, const SaleRow& row);
  void lowerStock(const SaleRow& row);
  void addToSession();
  void keepCoupon(int order, const ReservedCoupon& coupon);

  db::Transaction transaction_;
  SaleToBook sale_;
  int session_ = 0;
  int reservation_ = 0;  // 0: none
  std::optional<Notice> notice_;
};

}  // namespace vexo::ilha
