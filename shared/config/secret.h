#pragma once
// The protected form in which the database password is kept in the
// configuration file: "enc1:" + base64 of an AES-256-GCM sealed value, keyed
// from this machine's identity, so every program of the station reads it
// whichever user runs it, and the file never holds the password in the clear.
#include <QString>
#include <optional>

namespace vexo::config {

QString protectSecret(const QString& plain);
// The password behind a stored value. A value without the "enc1:" prefix is
// a plain password typed into the file by hand and is returned as it is;
// nothing when a protected value cannot be opened.
std::optional<QString> revealSecret(const QString& stored);
bool isProtected(const QString& stored);

}  // namespace vexo::config
