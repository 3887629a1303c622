#pragma once
// The maker's texts printed on receipts, quotes, the audit-log header and the
// about box.
#include <QString>

namespace vexo::maker {

inline const QString kName = QStringLiteral("Quorvel Software");
inline const QString kStreet = QStringLiteral("Rua das Palmeiras, 100 - Centro");
inline const QString kCityLine = QStringLiteral("CEP 01000-000 - São Paulo - SP");
inline const QString kPhone = QStringLiteral("(11) 3000-0000");
inline const QString kEmail = QStringLiteral("contato@quorvel.com.br");
inline const QString kSite = QStringLiteral("www.quorvel.com.br");
// The coupons' default promotional line: within the narrowest printer's 40 columns.
inline const QString kPromoWithSite = QStringLiteral("Vexo-Posto - ") + kSite;
inline const QString kPromoWithPhone = QStringLiteral("Vexo-Posto - Fone ") + kPhone;

}  // namespace vexo::maker
