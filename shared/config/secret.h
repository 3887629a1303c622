#pragma once
// The protected form in which the database password is kept in the
// configuration file: "enc2:" + base64 of an AES-256-GCM sealed value, keyed
// from a random key in a file beside the configuration file
// ("VexoPostoConfig.key"), which only the station's users may read (mode
// 0640, the station's group). The file alone, copied or shown, never gives
// the password away, and other users of the machine cannot open it.
//
// The older form "enc1:", keyed from the machine's identity that every local
// user can read, is still read; new values are always written as "enc2:".
#include <QString>
#include <filesystem>
#include <optional>

namespace vexo::config {

// The configuration file beside the program, whose key is used by default.
std::filesystem::path defaultConfigFile();
// The key file of a configuration file.
std::filesystem::path keyFileOf(const std::filesystem::path& configFile);

// Makes the key file when there is none yet. Throws std::runtime_error when
// it can neither be read nor made.
QString protectSecret(const QString& plain, const std::filesystem::path& configFile = defaultConfigFile());
// The password behind a stored value. A value without a protected form's
// prefix is a plain password typed into the file by hand and is returned as
// it is; nothing when a protected value cannot be opened.
std::optional<QString> revealSecret(const QString& stored,
                                    const std::filesystem::path& configFile = defaultConfigFile());
bool isProtected(const QString& stored);

}  // namespace vexo::config
