#include "shared/config/secret.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QFile>
#include <memory>

#include "platform/os/paths.h"

namespace vexo::config {
namespace {

const QString kPrefix = QStringLiteral("enc1:");
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// The machine's identity is readable by every user of the machine, which is
// what lets a service and a desktop user share the file. Machines without
// one get a random identity kept in the Windows-directory stand-in.
QByteArray machineIdentity() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      QByteArray id = file.readAll().trimmed();
      if (!id.isEmpty()) return id;
    }
  }
  auto keyPath = vexo::os::windowsDirectory() / "vexoposto-machine.key";
  QFile file(QString::fromStdString(keyPath.string()));
  if (file.open(QIODevice::ReadOnly)) return file.readAll();
  QByteArray id(32, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(id.data()), static_cast<int>(id.size()));
  std::error_code ec;
  std::filesystem::create_directories(keyPath.parent_path(), ec);
  if (file.open(QIODevice::WriteOnly)) file.write(id);
  return id;
}

QByteArray key() {
  QByteArray material = QByteArrayLiteral("vexoposto/ibdb-password/v1") + '\0' + machineIdentity();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(material.constData(), static_cast<size_t>(material.size()), digest, &size, EVP_sha256(), nullptr);
  return QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(size));
}

using Cipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
const auto* data(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }
auto* data(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }

}  // namespace

bool isProtected(const QString& stored) { return stored.startsWith(kPrefix); }

QString protectSecret(const QString& plain) {
  QByteArray text = plain.toUtf8();
  QByteArray nonce(kNonceSize, '\0');
  RAND_bytes(data(nonce), kNonceSize);
  QByteArray sealed(text.size() + kTagSize, '\0');
  Cipher ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0, extra = 0;
  EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, data(key()), data(nonce));
  EVP_EncryptUpdate(ctx.get(), data(sealed), &len, data(text), static_cast<int>(text.size()));
  EVP_EncryptFinal_ex(ctx.get(), data(sealed) + len, &extra);
  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, data(sealed) + text.size());
  return kPrefix + QString::fromLatin1((nonce + sealed).toBase64());
}

std::optional<QString> revealSecret(const QString& stored) {
  if (!isProtected(stored)) return stored;
  auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize) return std::nullopt;
  const QByteArray& bytes = decoded.decoded;
  QByteArray nonce = bytes.left(kNonceSize);
  QByteArray tag = bytes.right(kTagSize);
  QByteArray sealed = bytes.mid(kNonceSize, bytes.size() - kNonceSize - kTagSize);
  QByteArray plain(sealed.size(), '\0');
  Cipher ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0, extra = 0;
  bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, data(key()), data(nonce)) == 1 &&
            EVP_DecryptUpdate(ctx.get(), data(plain), &len, data(sealed), static_cast<int>(sealed.size())) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, data(tag)) == 1 &&
            EVP_DecryptFinal_ex(ctx.get(), data(plain) + len, &extra) == 1;
  if (!ok) return std::nullopt;
  return QString::fromUtf8(plain);
}

}  // namespace vexo::config
