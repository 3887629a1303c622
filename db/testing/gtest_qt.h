/*
 * Gives GoogleTest printable forms of QString, QDate and QDateTime, so failed assertions show text
 * and ISO dates instead of raw bytes.
 */
#pragma once
// Lets GoogleTest print Qt values in its messages.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QDate& d, std::ostream* os) { *os << d.toString(Qt::ISODate).toStdString(); }
inline void PrintTo(const QDateTime& d, std::ostream* os) { *os << d.toString(Qt::ISODateWithMs).toStdString(); }
