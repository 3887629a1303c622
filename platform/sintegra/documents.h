#pragma once
// The SINTEGRA library's document checks: each answers true when the
// number is valid. Punctuation (". - /" and blanks) is ignored.
#include <QString>

namespace vexo::sintegra {

// A CPF: 11 digits with both check digits; empty or all-equal digits are false.
bool Verifica_CPF(const QString& cpf);
// A CNPJ: 14 digits with both check digits; all-equal digits are false.
bool Verifica_CNPJ(const QString& cnpj);
// A state registration for the state's abbreviation, by the state's own
// rule (27 states); "ISENTO" is valid for every state.
bool Verifica_InscEst(const QString& inscEstadual, const QString& uf);
// A postal code (8 digits) inside the state's ranges; with no state, inside
// any state's range.
bool Verifica_CEP_UF(const QString& cep, const QString& uf);

}  // namespace vexo::sintegra
