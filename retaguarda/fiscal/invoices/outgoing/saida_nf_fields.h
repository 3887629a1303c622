#pragma once
// What the outgoing note's entry fields are bound by: the form layout's
// check box that switches each one on and off and the number box that
// limits its length, and the lengths the note's columns hold.
#include <QString>
#include <map>
#include <vector>

#include "retaguarda/fiscal/invoices/column_lengths.h"

namespace vexo::fiscal {

struct LayoutEntry {
  QString checkBox;   // "CheckBox7"
  QString column;     // the entry's column ("NOME_DESTINATARIO")
  QString lengthBox;  // "CurrencyEdit32"; empty: the length is not limited by the layout
};
// Every entry field the layout governs.
const std::vector<LayoutEntry>& layoutEntries();

// DADOS_ADICIONAIS, with its lines joined by CR LF.
inline constexpr int kAdditionalDataLength = 255;

}  // namespace vexo::fiscal
