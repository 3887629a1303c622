#pragma once
// The fiscal printer's record-60 report ("retorno.txt" beside the island):
// the printer library writes it when asked for its record-60 master or
// analytic report, and the island reads it back through the SINTEGRA
// library at the start of the day. One format, kept here:
//
//   layout "1": one record 60M, then the records 60A of the same reduction,
//   each a 126-character SINTEGRA record followed by CR LF.
//
// The readers give the fields back in the forms the builders take (dates
// "dd/mm/yyyy", counters as plain numbers, amounts "1234,56"), so a report
// written and read back gives the same values.
#include <QString>
#include <array>
#include <vector>

#include "platform/sintegra/records.h"

namespace vexo::sintegra {

inline const QString kRecord60Layout = QStringLiteral("1");

// Writes the report (the analytic records may be none), replacing the file
// at once. False with the reason when a record cannot be built or the file
// cannot be written; the file is then left as it was.
bool writeRecord60Report(const QString& path, const Registro60MCampos& master,
                         const std::vector<Registro60ACampos>& analytic, QString* error);

// The report's record 60M: the line and its 13 fields (type, subtype, date,
// serial, order, model, first and last document, reduction and restart
// counters, gross sale, grand total, filler). A missing or unreadable file,
// or another layout than "1", gives an error line and empty fields.
QString Registro60M_ECF(const QString& arquivo, const QString& layout, std::array<QString, 13>& campos);
// The number of records 60A in the report; 0 when the file is missing.
int Registro60A_Qnt(const QString& arquivo, const QString& layout);
// Record 60A number `indice` (from 0): the line and its 7 fields (type,
// subtype, date, serial, tax situation, value, filler).
QString Registro60A_ECF(const QString& arquivo, const QString& layout, int indice, std::array<QString, 7>& campos);

}  // namespace vexo::sintegra
