// SQLiteFileFacts: the file-type check, the header's journal mode and the immutable URI.
#include "datasource/SQLiteFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/Error.h"

namespace rowdeck {

namespace {

constexpr int kHeaderSize = 100;
// Bytes 18 and 19 of the header: the file format's write and read version, 2 in WAL mode.
constexpr int kWriteVersionOffset = 18;
constexpr int kWalVersion = 2;

[[noreturn]] void ThrowFileError(const std::string& path, const std::string& strProblem) {
    throw DatabaseError(path + ": " + strProblem, sqlite3_errstr(SQLITE_CANTOPEN), "SQLite");
}

// What a file that is not a regular one is, for the message.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO (named pipe)";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    return "not a regular file";
}

bool HasContent(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Owns a file descriptor.
class FileDescriptor {
  public:
    explicit FileDescriptor(int nFd) : m_nFd(nFd) {}
    ~FileDescriptor() {
        if (m_nFd >= 0) {
            close(m_nFd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_nFd; }

  private:
    int m_nFd;
};

}  // namespace

SQLiteFileFacts InspectSQLiteFile(const std::string& path) {
    // stat first: it opens nothing, so a FIFO or a device is never touched.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        ThrowFileError(path, std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        ThrowFileError(path, std::string("is ") + KindOf(info.st_mode) + ", not a database file");
    }
    // O_NONBLOCK: should a FIFO have taken the file's place since, the open
    // does not wait for a writer; fstat then tells.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        ThrowFileError(path, std::strerror(errno));
    }
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        ThrowFileError(path, std::string("is ") + KindOf(info.st_mode) + ", not a database file");
    }
    std::array<unsigned char, kHeaderSize> header{};
    const ssize_t nRead = pread(file.Get(), header.data(), header.size(), 0);

    SQLiteFileFacts facts;
    facts.bWalMode = nRead == kHeaderSize && header[kWriteVersionOffset] == kWalVersion &&
                     header[kWriteVersionOffset + 1] == kWalVersion;
    facts.bWalExists = Exists(path + "-wal");
    facts.bShmExists = Exists(path + "-shm");
    facts.bJournalExists = HasContent(path + "-journal");
    return facts;
}

std::string ImmutableUri(const std::string& path) {
    // file:// + an absolute path whose every byte outside the plain ones is
    // %-escaped, so '?', '#' and '%' in a name stay part of it.
    const std::string absolute = std::filesystem::absolute(path).string();
    std::string uri = "file://";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : absolute) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) != 0 || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[u >> 4];
            uri += kHex[u & 0x0F];
        }
    }
    return uri + "?immutable=1";
}

}  // namespace rowdeck
