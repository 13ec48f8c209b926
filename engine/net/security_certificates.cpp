// Trusted authorities and the peer host check (see security_certificates.h).
#include "engine/net/security_certificates.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/linux-system/linux_system.h"

std::string gSslCertificates;

namespace {

bool IsFolder(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string &path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool EndsWithPem(const std::string &name) {
  return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".pem") == 0;
}

bool LoadFile(SSL_CTX *context, const std::string &path) {
  return gSecurityTls.SSL_CTX_load_verify_file(context, path.c_str()) == 1;
}

// Every ".pem" file of the folder (any case), in name order; false at the first that fails.
bool LoadFolder(SSL_CTX *context, const std::string &folder) {
  DIR *listing = opendir(folder.c_str());
  if (listing == nullptr) return false;
  std::vector<std::string> names;
  while (const dirent *entry = readdir(listing))
    if (EndsWithPem(entry->d_name)) names.push_back(entry->d_name);
  closedir(listing);
  std::sort(names.begin(), names.end());
  for (const std::string &name : names) {
    const std::string path = folder + "/" + name;
    if (IsFolder(path)) continue;
    if (!LoadFile(context, path)) return false;
  }
  return true;
}

}  // namespace

bool QdSecurityLoadCAs(SSL_CTX *context, std::string *r_error) {
  if (gSslCertificates.empty()) {
    if (gSecurityTls.SSL_CTX_set_default_verify_paths(context) == 1) return true;
    *r_error = "Error loading default CAs";
    return false;
  }
  size_t start = 0;
  while (start <= gSslCertificates.size()) {
    size_t end = gSslCertificates.find('\n', start);
    if (end == std::string::npos) end = gSslCertificates.size();
    std::string line = gSslCertificates.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (line.empty()) continue;
    std::string path;
    if (!QdOsResolveNativePath(line, &path)) path = line;
    const bool loaded = IsFile(path)     ? LoadFile(context, path)
                        : IsFolder(path) ? LoadFolder(context, path)
                                         : false;
    if (!loaded) {
      *r_error = "Error loading CA file and/or directory " + path;
      return false;
    }
  }
  return true;
}

bool QdSslHostIsAddress(const std::string &host) {
  unsigned char address[16];
  return inet_pton(AF_INET, host.c_str(), address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), address) == 1;
}

bool QdSslCertificateMatchesHost(X509 *certificate, const std::string &host) {
  // An empty label would make the library match every name below it.
  if (certificate == nullptr || host.empty() || host.front() == '.' ||
      host.find("..") != std::string::npos)
    return false;
  if (QdSslHostIsAddress(host))
    return gSecurityCrypto.X509_check_ip_asc(certificate, host.c_str(), 0) == 1;
  return gSecurityCrypto.X509_check_host(certificate, host.data(), host.size(),
                                         X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS, nullptr) == 1;
}

long QdSslCheckPeerHostName(SSL *connection, const std::string &host) {
  X509 *certificate = gSecurityTls.SSL_get1_peer_certificate(connection);
  if (certificate == nullptr || host.empty()) {
    if (certificate != nullptr) gSecurityCrypto.X509_free(certificate);
    return X509_V_ERR_APPLICATION_VERIFICATION;
  }
  const bool matches = QdSslCertificateMatchesHost(certificate, host);
  gSecurityCrypto.X509_free(certificate);
  if (!matches)
    return QdSslHostIsAddress(host) ? X509_V_ERR_IP_ADDRESS_MISMATCH : X509_V_ERR_HOSTNAME_MISMATCH;
  return gSecurityTls.SSL_get_verify_result(connection);
}
