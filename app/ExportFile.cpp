// CExportFile: the kind of target, the unnamed or named temporary file, the rename and the signals.
#include "app/ExportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/Error.h"

namespace rowdeck {

namespace {

namespace fs = std::filesystem;

// The files beside an SQLite database that belong to it.
constexpr const char* kSourceSuffixes[] = {"", "-wal", "-journal", "-shm"};
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
// As many links in a row as Linux follows before it says ELOOP.
constexpr int kMaxLinks = 40;

// A signal handler reaches nothing but static storage, so the path of the one
// named temporary file that a signal must remove lives here. Only
// CExportFile::CSignalCleanup sets and clears it.
char g_szPendingPath[PATH_MAX];
volatile std::sig_atomic_t g_nPending = 0;

extern "C" void RemovePendingFileAndEnd(int nSignal) {
    if (g_nPending != 0) {
        unlink(g_szPendingPath);
    }
    // SA_RESETHAND gave the signal its default action back: it ends the process as it would have.
    raise(nSignal);
}

// Keeps an unfinished export away from the target name: the constructor creates a temporary file
// beside the target and opens a stream on it, the caller writes to that stream, and Commit closes
// it and renames the file over the target. m_bCommitted tells the destructor whether the temporary
// file is still there to remove. Errors carry a path and the text for errno.
Error FileError(const std::string& strWhat, const std::string& strPath, int nErrno) {
    return Error(strWhat + " " + strPath, std::strerror(nErrno), "Export");
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a file";
}

bool IsWrittenDirectly(mode_t mode) {
    return S_ISFIFO(mode) || S_ISCHR(mode);
}

bool SameFile(const struct stat& left, const struct stat& right) {
    return left.st_dev == right.st_dev && left.st_ino == right.st_ino;
}

// strPath with every symbolic link at its end followed; the result may not exist yet.
std::string FollowLinks(const std::string& strPath) {
    fs::path current(strPath);
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current.string();
        }
        std::error_code error;
        const fs::path link = fs::read_symlink(current, error);
        if (error) {
            throw FileError("Cannot follow the link", strPath, error.value());
        }
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    throw FileError("Cannot follow the link", strPath, ELOOP);
}

fs::path FolderOf(const std::string& strPath) {
    const fs::path path(strPath);
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// The name a path stands for, for comparing names of files that may not exist.
fs::path Normal(const std::string& strPath) {
    std::error_code error;
    const fs::path normal = fs::weakly_canonical(fs::absolute(strPath, error), error);
    return error ? fs::path(strPath).lexically_normal() : normal;
}

// A fresh file beside strTarget, .NAME.part-XXXXXX (mkostemp), open as *pFile;
// *pFile is -1 and the result empty when the folder cannot take it.
std::string MakePartFile(const std::string& strTarget, int* pFile) {
    const fs::path target(strTarget);
    const std::string strTemplate =
        (FolderOf(strTarget) / ("." + target.filename().string() + ".part-XXXXXX")).string();
    std::vector<char> name(strTemplate.begin(), strTemplate.end());
    name.push_back('\0');
    *pFile = mkostemp(name.data(), O_CLOEXEC);
    return *pFile < 0 ? std::string() : std::string(name.data());
}

// The permissions a new file of the user's gets (mkstemp makes 0600).
void GiveUsualPermissions(int nFile) {
    // umask can be read only by setting it, so the old mask is put back at once. A mask of 022
    // gives 0644.
    const mode_t nMask = umask(0);
    umask(nMask);
    fchmod(nFile, 0666 & ~nMask);
}

}  // namespace

// While it lives, SIGINT, SIGTERM and SIGHUP remove the named temporary file
// before they end the process. Only signals left at their default action
// are taken (an ignored SIGHUP under nohup stays ignored), and only one file
// at a time: a second one while the first is pending is not covered.
class CExportFile::CSignalCleanup {
  public:
    explicit CSignalCleanup(const std::string& strPath) {
        if (g_nPending != 0 || strPath.size() >= sizeof g_szPendingPath) {
            return;
        }
        std::memcpy(g_szPendingPath, strPath.c_str(), strPath.size() + 1);
        g_nPending = 1;
        m_bArmed = true;
        struct sigaction cleanup {};
        cleanup.sa_handler = RemovePendingFileAndEnd;
        sigemptyset(&cleanup.sa_mask);
        cleanup.sa_flags = SA_RESETHAND | SA_NODEFER;
        for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
            struct sigaction old {};
            m_bInstalled[i] = sigaction(kCleanupSignals[i], nullptr, &old) == 0 &&
                              (old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_DFL &&
                              sigaction(kCleanupSignals[i], &cleanup, &m_old[i]) == 0;
        }
    }
    ~CSignalCleanup() {
        if (!m_bArmed) {
            return;
        }
        for (std::size_t i = 0; i < std::size(kCleanupSignals); ++i) {
            if (m_bInstalled[i]) {
                sigaction(kCleanupSignals[i], &m_old[i], nullptr);
            }
        }
        g_nPending = 0;
    }
    CSignalCleanup(const CSignalCleanup&) = delete;
    CSignalCleanup& operator=(const CSignalCleanup&) = delete;

  private:
    bool m_bArmed = false;
    bool m_bInstalled[std::size(kCleanupSignals)] = {};
    struct sigaction m_old[std::size(kCleanupSignals)] = {};
};

CExportFile::CExportFile(std::string strPath, const std::string& strSourceDatabase,
                         bool bAllowUnnamed)
    : m_strPath(std::move(strPath)), m_strSourceDatabase(strSourceDatabase) {
    struct stat info {};
    if (stat(m_strPath.c_str(), &info) == 0) {
        CheckNotSource(m_strPath);
        if (IsWrittenDirectly(info.st_mode)) {
            OpenDirect();
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            throw Error(m_strPath + " is " + KindOf(info.st_mode), "Give the name of a file",
                        "Export");
        }
    } else if (errno != ENOENT) {
        throw FileError("Cannot write", m_strPath, errno);
    }
    m_strTarget = FollowLinks(m_strPath);
    CheckNotSource(m_strTarget);
    OpenTemporary(bAllowUnnamed);
}

CExportFile::~CExportFile() {
    if (!m_bCommitted) {
        RemoveTemporary();
    }
}

// A FIFO blocks here until a reader opens it, as writing to one does.
void CExportFile::OpenDirect() {
    const int nFile = open(m_strPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (nFile < 0) {
        throw FileError("Cannot write", m_strPath, errno);
    }
    m_buffer.Reset(nFile);
    struct stat info {};
    if (fstat(nFile, &info) != 0 || !IsWrittenDirectly(info.st_mode)) {
        // Something else took the name meanwhile; it is not written to.
        m_buffer.Reset(-1);
        throw Error(m_strPath + " changed while it was opened", "Nothing was written", "Export");
    }
    m_bDirect = true;
}

void CExportFile::OpenTemporary(bool bAllowUnnamed) {
    const fs::path folder = FolderOf(m_strTarget);
    // An unnamed file first: it has no name until it is complete. It gets
    // one through /proc/self/fd, so only where that is mounted.
    int nFile = -1;
    if (bAllowUnnamed && access("/proc/self/fd", X_OK) == 0) {
        nFile = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (nFile >= 0) {
            m_bUnnamed = true;
            m_buffer.Reset(nFile);
            return;
        }
        // File systems without O_TMPFILE say so in one of these ways.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            throw FileError("Cannot create a file in the folder of", m_strPath, errno);
        }
    }
    m_strTempPath = MakePartFile(m_strTarget, &nFile);
    if (nFile < 0) {
        throw FileError("Cannot create a file in the folder of", m_strPath, errno);
    }
    m_pCleanup = std::make_unique<CSignalCleanup>(m_strTempPath);
    GiveUsualPermissions(nFile);
    m_buffer.Reset(nFile);
}

void CExportFile::CheckNotSource(const std::string& strTarget) const {
    if (m_strSourceDatabase.empty()) {
        return;
    }
    struct stat target {};
    const bool bExists = stat(strTarget.c_str(), &target) == 0;
    const fs::path normalTarget = Normal(strTarget);
    for (const char* pszSuffix : kSourceSuffixes) {
        const std::string strSource = m_strSourceDatabase + pszSuffix;
        struct stat source {};
        const bool bSame = bExists
                               ? stat(strSource.c_str(), &source) == 0 && SameFile(source, target)
                               : Normal(strSource) == normalTarget;
        if (bSame) {
            throw Error("Will not write over " + m_strPath +
                            ": it is the database being read, or its journal",
                        "Choose another file", "Export");
        }
    }
}

// The unnamed file gets a name beside the target: the target's own when
// there is none yet (linkat never replaces a file), else a part name that
// the rename then moves over the target.
void CExportFile::LinkUnnamedFile() {
    const std::string strFdPath = "/proc/self/fd/" + std::to_string(m_buffer.Descriptor());
    if (linkat(AT_FDCWD, strFdPath.c_str(), AT_FDCWD, m_strTarget.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
        m_bUnnamed = false;
        return;
    }
    if (errno != EEXIST) {
        throw FileError("Cannot save", m_strPath, errno);
    }
    int nPart = -1;
    for (int nAttempt = 0; nAttempt < 100 && m_strTempPath.empty(); ++nAttempt) {
        std::string strName = MakePartFile(m_strTarget, &nPart);
        if (nPart < 0) {
            throw FileError("Cannot save", m_strPath, errno);
        }
        close(nPart);
        unlink(strName.c_str());
        m_pCleanup = std::make_unique<CSignalCleanup>(strName);
        if (linkat(AT_FDCWD, strFdPath.c_str(), AT_FDCWD, strName.c_str(), AT_SYMLINK_FOLLOW) ==
            0) {
            m_strTempPath = std::move(strName);
        } else if (errno != EEXIST) {
            throw FileError("Cannot save", m_strPath, errno);
        }
    }
    if (m_strTempPath.empty()) {
        throw FileError("Cannot save", m_strPath, EEXIST);
    }
    m_bUnnamed = false;
}

void CExportFile::Commit() {
    if (!m_buffer.Flush()) {
        throw FileError("Cannot write all of", m_strPath, m_buffer.GetError());
    }
    if (m_bDirect) {
        m_buffer.Reset(-1);
        m_bCommitted = true;
        return;
    }
    // On disk before it takes the name, so a crash cannot leave an empty file under it.
    if (fsync(m_buffer.Descriptor()) != 0 && errno != EINVAL) {
        throw FileError("Cannot write all of", m_strPath, errno);
    }
    // The target may have changed since the start; the same rules hold now.
    CheckNotSource(m_strTarget);
    if (m_bUnnamed) {
        LinkUnnamedFile();
    }
    if (!m_strTempPath.empty()) {
        if (std::rename(m_strTempPath.c_str(), m_strTarget.c_str()) != 0) {
            throw FileError("Cannot save", m_strPath, errno);
        }
        m_strTempPath.clear();
    }
    m_pCleanup.reset();
    m_buffer.Reset(-1);
    m_bCommitted = true;
}

void CExportFile::RemoveTemporary() noexcept {
    if (!m_strTempPath.empty()) {
        unlink(m_strTempPath.c_str());
        m_strTempPath.clear();
    }
    m_pCleanup.reset();
    m_buffer.Reset(-1);
}

}  // namespace rowdeck
