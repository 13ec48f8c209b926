// Trusted authorities and the peer host check (see security_certificates.h).
#include "engine/net/security_certificates.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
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

// The entry names of the folder (with pem_only its ".pem" files in any case), sorted; false
// when it cannot be listed.
bool ListNames(const std::string &folder, bool pem_only, std::vector<std::string> *r_names) {
  DIR *listing = opendir(folder.c_str());
  if (listing == nullptr) return false;
  while (const dirent *entry = readdir(listing))
    if (!pem_only || EndsWithPem(entry->d_name)) r_names->push_back(entry->d_name);
  closedir(listing);
  std::sort(r_names->begin(), r_names->end());
  return true;
}

// Hands each file the listed authorities come from to `visit` in load order: a listed file
// itself, or the ".pem" files of a listed folder by name. False, with the line's resolved path
// in r_failed, at a line that is neither or whose file `visit` refuses.
template <typename Visit>
bool WalkListedFiles(const Visit &visit, std::string *r_failed) {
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
    bool walked = false;
    if (IsFile(path)) {
      walked = visit(path);
    } else if (IsFolder(path)) {
      std::vector<std::string> names;
      walked = ListNames(path, true, &names);
      for (size_t i = 0; walked && i < names.size(); ++i) {
        const std::string file = path + "/" + names[i];
        if (!IsFolder(file)) walked = visit(file);
      }
    }
    if (!walked) {
      *r_failed = path;
      return false;
    }
  }
  return true;
}

// Appends the path and the whole text of the file; false when it cannot be read.
bool AppendFileText(const std::string &path, std::string *r_text) {
  FILE *file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  *r_text += path;
  *r_text += '\n';
  char bytes[16384];
  size_t count;
  while ((count = fread(bytes, 1, sizeof bytes, file)) > 0) r_text->append(bytes, count);
  const bool read = ferror(file) == 0;
  fclose(file);
  *r_text += '\0';
  return read;
}

// The system store as the library finds it: its file (or the environment's) whole, and the
// entry names of its folders, where authorities are looked up by name when needed.
bool DescribeDefaultStore(std::string *r_text) {
  const char *file = getenv(gSecurityCrypto.X509_get_default_cert_file_env());
  const char *folders = getenv(gSecurityCrypto.X509_get_default_cert_dir_env());
  if (file == nullptr) file = gSecurityCrypto.X509_get_default_cert_file();
  if (folders == nullptr) folders = gSecurityCrypto.X509_get_default_cert_dir();
  // A missing file is part of the description: the library then goes on without it.
  if (!AppendFileText(file, r_text)) *r_text += "-\n";
  const std::string list = folders;
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string folder = list.substr(start, end - start);
    start = end + 1;
    *r_text += folder + "\n";
    std::vector<std::string> names;
    ListNames(folder, false, &names);
    for (const std::string &name : names) *r_text += name + "\n";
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
  std::string failed;
  if (WalkListedFiles([context](const std::string &file) { return LoadFile(context, file); },
                      &failed))
    return true;
  *r_error = "Error loading CA file and/or directory " + failed;
  return false;
}

bool QdSecurityDescribeCAs(std::string *r_description) {
  *r_description = gSslCertificates + '\0';
  if (gSslCertificates.empty()) return DescribeDefaultStore(r_description);
  std::string failed;
  return WalkListedFiles(
      [r_description](const std::string &file) { return AppendFileText(file, r_description); },
      &failed);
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
