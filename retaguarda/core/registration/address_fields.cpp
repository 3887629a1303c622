/*
 * Builds the address entries shared by the registration windows and keeps a postal code edit to
 * digits, hyphens and blanks, rewriting an eight-digit CEP into its stored form while the operator
 * types.
 */
#include "retaguarda/core/registration/address_fields.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace vexo::retaguarda {

QList<Field> addressFields(const QStringList& states) {
  auto text = [](const QString& column, const QString& caption, int length) {
    return Field{.column = column, .caption = caption, .maxLength = length};
  };
  return {text("ENDERECO", "Endereço:", 255),
          text("BAIRRO", "Bairro:", 50),
          text("REFERENCIA", "Referência:", 100),
          text("CIDADE", "Cidade:", 50),
          text("CEP", "CEP:", 30),
          {.kind = FieldKind::Choice, .column = "UF", .caption = "UF:", .choices = states}};
}

void acceptPostalCodeOnly(QLineEdit* edit) {
  // The validator is parented to the edit, so Qt deletes it along with the edit.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9 \\-]*"), edit));
  // Eight digits are a whole CEP: shown, and so stored, as "99999-999"
  // however they were typed or pasted.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
    const QString whole = postalCode(typed);
    if (whole != typed) edit->setText(whole);
  });
}

QString postalCode(const QString& typed) {
  QString digits = typed;
  digits.remove(QRegularExpression("[^0-9]"));
  // "74000100", "74000 100" and "74.000-100" all have eight digits and become "74000-100". Seven
  // or nine digits come back exactly as typed, blanks and hyphens included.
  return digits.size() == 8 ? digits.left(5) + "-" + digits.mid(5) : typed;
}

}  // namespace vexo::retaguarda
