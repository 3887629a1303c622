#pragma once
// The cash session of a point of sale as the main window shows it (the
// lookup is the sale's, ilha/sale/sale_booking.h). No program opens or closes
// sessions; the island only reads them (and its booking adds to the open one).
#include <QString>

#include "ilha/sale/sale_booking.h"
#include "shared/db/transaction.h"

namespace vexo::ilha {

// The main window's status text: "Caixa Aberto.", "Caixa Fechado." or,
// when the session cannot be read, "Erro ao ler Status do Caixa...".
QString cashStateText(db::Transaction& transaction, int codPdv);

}  // namespace vexo::ilha
