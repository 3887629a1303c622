/*
 * Maps an inventory item's possession code to the caption and lock state of the possessor fields,
 * and to the name the printout shows. It also builds the question asked before an item is saved
 * when the possessor's CNPJ or state registration is missing or refused by the sintegra checks.
 * The window and the printout call these functions; they keep no state of their own.
 */
#include "retaguarda/fiscal/inventory/possession.h"

#include "platform/sintegra/documents.h"

namespace vexo::fiscal {

// Comparing a std::optional with an int is false for nullopt, so nullopt or any unknown code
// reaches the last line: caption "CNPJ:", fields enabled and nothing cleared.
PossessionRule possessionRule(std::optional<int> possession) {
  if (possession == 1) return {"CNPJ:", false, true};
  if (possession == 2) return {"CNPJ/Empresa.", true, false};
  if (possession == 3) return {"CNPJ/Proprietária.", true, false};
  return {"CNPJ:", true, false};
}

QString possessionName(const QString& code) {
  if (code == "1") return QStringLiteral("1 - Próprio");
  if (code == "2") return QStringLiteral("2 - Com terceiros");
  if (code == "3") return QStringLiteral("3 - De terceiros");
  return code;
}

QString possessorWarning(const QString& cnpj, const QString& stateRegistration, const QString& state) {
  QString texts;
  // Stripping the punctuation means "11.222.333/0001-82" is checked and reported as
  // "11222333000182". A CNPJ typed only as punctuation counts as not registered.
  const QString digits = QString(cnpj).remove('.').remove('-').remove('/');
  if (digits.isEmpty()) texts += "\n - Você não cadastrou o C.N.P.J..";
  else if (!sintegra::Verifica_CNPJ(digits))
    texts += "\n - O número de C.N.P.J. - " + digits + " não é um número de C.N.P.J. correto.";
  // Each of the two numbers adds at most one line, missing or refused, so the warning holds zero,
  // one or two lines.
  if (stateRegistration.isEmpty()) texts += "\n - Você não cadastrou a Inscrição Estadual.";
  else if (!sintegra::Verifica_InscEst(stateRegistration, state))
    texts += "\n - O número de Inscrição Estadual - " + stateRegistration +
             " não é um número de Inscrição Estadual correto.";
  // The empty string tells the caller there is nothing to ask.
  if (texts.isEmpty()) return {};
  return "Aviso:" + texts + "\n" + "Deseja continuar assim mesmo?";
}

}  // namespace vexo::fiscal
