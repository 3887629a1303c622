/*
 * Seals and opens the database password kept in the configuration file. protectSecret reads the
 * 32-byte key file beside the configuration file, or makes it once, hashes it into an AES-256-GCM
 * key and returns "enc2:" followed by base64 of nonce, ciphertext and tag. revealSecret chooses
 * the key by prefix: the key file for "enc2:", a hash of the machine identity for "enc1:". Any
 * other text is returned unchanged. Both protected forms go through open, which refuses a value
 * whose tag does not match the key and bytes.
 */
#include "shared/config/secret.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <memory>
#include <stdexcept>

#include "platform/os/core_dumps.h"
#include "platform/os/ini_profile.h"
#include "platform/os/paths.h"

namespace vexo::config {
namespace {

// An "enc1:" value is only ever opened: protectSecret always writes kPrefix.
const QString kMachinePrefix = QStringLiteral("enc1:");  // read only
const QString kPrefix = QStringLiteral("enc2:");
// The sealed layout is nonce, ciphertext, tag, so a decoded value shorter than 28 bytes cannot be
// one.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// readKeyFile treats a file of any other size as absent.
constexpr int kKeyFileSize = 32;

// The SHA-256 digest is 32 bytes, exactly the size of an AES-256 key.
QByteArray sha256(const QByteArray& material) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(material.constData(), static_cast<size_t>(material.size()), digest, &size, EVP_sha256(), nullptr);
  return QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(size));
}

// The key of the older form: the machine's identity, readable by every user.
QByteArray machineKey() {
  QByteArray id;
  // Once id holds bytes, the short-circuit skips opening the second path.
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    QFile file(path);
    if (id.isEmpty() && file.open(QIODevice::ReadOnly)) id = file.readAll().trimmed();
  }
  if (id.isEmpty()) {
    QFile file(QString::fromStdString((vexo::os::windowsDirectory() / "vexoposto-machine.key").string()));
    if (file.open(QIODevice::ReadOnly)) id = file.readAll();
  }
  // The label and the zero byte keep this key apart from the v2 key, even where the hashed bytes
  // are the same.
  return sha256(QByteArrayLiteral("vexoposto/ibdb-password/v1") + '\0' + id);
}

std::optional<QByteArray> readKeyFile(const std::filesystem::path& path) {
  QFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  // A file at the path with the wrong size makes protectSecret throw: makeKeyFile cannot link over
  // it, and reading it back fails again.
  if (bytes.size() != kKeyFileSize) return std::nullopt;
  return bytes;
}

// A new key file, made whole under a temporary name and then linked into
// place, so two programs making it at once agree on the first one.
QByteArray makeKeyFile(const std::filesystem::path& path) {
  QByteArray bytes(kKeyFileSize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), kKeyFileSize) != 1)
    throw std::runtime_error("no random bytes for the key");
  auto temp = path;
  // The process id keeps the temporary names of two processes apart, and O_EXCL refuses a name
  // that already exists.
  temp += ".tmp" + std::to_string(::getpid());
  // The file is created with 0600 and only then widened to 0640 with the station's group, so it is
  // never open to others while being filled.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot make " + path.string());
  vexo::os::giveAccess(fd, {0640, vexo::os::stationGroup()});
  bool written = ::write(fd, bytes.constData(), kKeyFileSize) == kKeyFileSize;
  // close is checked as well, because a write can still fail there; written is true only when all
  // 32 bytes went out and close succeeded.
  written = ::close(fd) == 0 && written;
  // link, unlike rename, fails when the path already exists, so the first key file made is never
  // replaced.
  bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
  ::unlink(temp.c_str());
  // The process that lost the race returns the winner's key, so both seal with the same key.
  if (!linked) {
    if (auto theirs = readKeyFile(path)) return *theirs;
    throw std::runtime_error("cannot make " + path.string());
  }
  return bytes;
}

QByteArray stationKey(const QByteArray& keyFile) {
  return sha256(QByteArrayLiteral("vexoposto/ibdb-password/v2") + '\0' + keyFile);
}

using Cipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
const auto* data(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
auto* data(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

// Each call draws a fresh nonce. GCM output is as long as the input, so an 8-byte password becomes
// 12 + 8 + 16 = 36 bytes, which is 48 base64 characters.
QByteArray seal(const QByteArray& key, const QByteArray& text) {
  QByteArray nonce(kNonceSize, '\0');
  RAND_bytes(data(nonce), kNonceSize);
  QByteArray sealed(text.size() + kTagSize, '\0');
  Cipher ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0, extra = 0;
  EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, data(key), data(nonce));
  EVP_EncryptUpdate(ctx.get(), data(sealed), &len, data(text), static_cast<int>(text.size()));
  EVP_EncryptFinal_ex(ctx.get(), data(sealed) + len, &extra);
  // The tag is fetched after the final step and placed right after the ciphertext.
  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, data(sealed) + text.size());
  return nonce + sealed;
}

// Nothing comes back on bad base64, a value too short, a wrong key or altered bytes; the tag is
// checked in EVP_DecryptFinal_ex.
std::optional<QByteArray> open(const QByteArray& key, const QString& encoded) {
  auto decoded = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize) return std::nullopt;
  const QByteArray& bytes = decoded.decoded;
  QByteArray nonce = bytes.left(kNonceSize);
  QByteArray tag = bytes.right(kTagSize);
  QByteArray sealed = bytes.mid(kNonceSize, bytes.size() - kNonceSize - kTagSize);
  QByteArray plain(sealed.size(), '\0');
  Cipher ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0, extra = 0;
  bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, data(key), data(nonce)) == 1 &&
            EVP_DecryptUpdate(ctx.get(), data(plain), &len, data(sealed), static_cast<int>(sealed.size())) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, data(tag)) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), data(plain) + len, &extra) == 1;
  if (!ok) return std::nullopt;
  return plain;
}

}  // namespace

std::filesystem::path defaultConfigFile() { return vexo::os::programDirectory() / "VexoPostoConfig.ini"; }

// For example, VexoPostoConfig.ini gives VexoPostoConfig.key.
std::filesystem::path keyFileOf(const std::filesystem::path& configFile) {
  auto key = configFile;
  return key.replace_extension(".key");
}

bool isProtected(const QString& stored) { return stored.startsWith(kPrefix) || stored.startsWith(kMachinePrefix); }

QString protectSecret(const QString& plain, const std::filesystem::path& configFile) {
  const auto path = keyFileOf(configFile);
  QByteArray keyFile;
  if (auto existing = readKeyFile(path)) keyFile = *existing;
  else keyFile = makeKeyFile(path);
  return kPrefix + QString::fromLatin1(seal(stationKey(keyFile), plain.toUtf8()).toBase64());
}

std::optional<QString> revealSecret(const QString& stored, const std::filesystem::path& configFile) {
  // From here on the process holds the password: no core file may keep it.
  os::disableCoreDumps();
  std::optional<QByteArray> plain;
  if (stored.startsWith(kPrefix)) {
    auto keyFile = readKeyFile(keyFileOf(configFile));
    // An "enc2:" value without a readable key file gives nothing; it is never tried with the
    // machine key.
    if (!keyFile) return std::nullopt;
    plain = open(stationKey(*keyFile), stored.mid(kPrefix.size()));
  } else if (stored.startsWith(kMachinePrefix)) {
    plain = open(machineKey(), stored.mid(kMachinePrefix.size()));
  } else {
    return stored;
  }
  if (!plain) return std::nullopt;
  return QString::fromUtf8(*plain);
}

}  // namespace vexo::config
