#pragma once
// The rules of the customer registration that need no window: the document
// warnings asked before a save, the digits a document is compared by, and
// the next contact an attendance note proposes.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "shared/db/transaction.h"

namespace vexo::retaguarda {

inline const QString kCompany = QStringLiteral("Jurídica");
inline const QString kPerson = QStringLiteral("Física");

// The document's digits: the same CNPJ typed with other punctuation has the same.
QString documentDigits(const QString& document);

// The rows a document is looked for in: CADASTRO by CODCLI, CONTATO by CODCONT.
struct DocumentRows {
  const char* table;
  const char* key;
};
// The name of another row than Self whose CGCCPF has the same digits as
// Document, whatever its punctuation, asked of the database; with a Kind,
// only among the rows of that TIPOPESSOA. Empty when none has, and for a
// document without digits (an exempt row has none); a null Kind matches no row.
std::optional<QString> documentHolder(db::Transaction& transaction, DocumentRows rows, const db::Value& self,
                                      const QString& document, const std::optional<db::Value>& kind = std::nullopt);

// The warnings about the documents of a person kind ("Jurídica": the CNPJ and
// the state registration of the state UF; "Física": the CPF; no kind:
// nothing), each starting on a line of its own; empty when all are right.
QString documentWarnings(const QString& personKind, const QString& document, const QString& registration,
                         const QString& uf);

// The question the warnings are asked in.
QString documentQuestion(const QString& warnings);

// The next contact an attendance note proposes: the same moment a month
// later, the day cut to that month's last (31 January: 28 or 29 February).
QDateTime nextContact(const QDateTime& now);

}  // namespace vexo::retaguarda
