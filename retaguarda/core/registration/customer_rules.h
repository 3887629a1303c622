#pragma once
// The rules of the customer registration that need no window: the document
// warnings asked before a save, the digits a document is compared by, and
// the next contact an attendance note proposes.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace vexo::retaguarda {

inline const QString kCompany = QStringLiteral("Jurídica");
inline const QString kPerson = QStringLiteral("Física");

// The document's digits: the same CNPJ typed with other punctuation has the same.
QString documentDigits(const QString& document);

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
