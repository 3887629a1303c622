#pragma once
// The address a company, a person and a contact are registered with: the
// same entries in the same order, and the same characters in the postal code.
#include <QList>
#include <QStringList>

#include "retaguarda/core/registration/registration_window.h"

class QLineEdit;

namespace vexo::retaguarda {

// Endereço, Bairro, Referência, Cidade, CEP and UF, the state offered from STATES.
QList<Field> addressFields(const QStringList& states);

// Only digits, "-" and blanks can be typed into a postal code.
void acceptPostalCodeOnly(QLineEdit* edit);
// A CEP of eight digits as it is stored ("74000-100"); anything else as typed.
QString postalCode(const QString& typed);

}  // namespace vexo::retaguarda
