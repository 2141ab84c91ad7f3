// CExportFile: mkstemp beside the target, rename over it when done.
#include "app/ExportFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/Error.h"

namespace rowdeck {

namespace {

// Keeps an unfinished export away from the target name: the constructor creates a temporary file
// beside the target and opens a stream on it, the caller writes to that stream, and Commit closes
// it and renames the file over the target. m_bCommitted tells the destructor whether the temporary
// file is still there to remove. Errors carry a path and the text for errno.
Error FileError(const std::string& strWhat, const std::string& strPath, int nErrno) {
    return Error(strWhat + " " + strPath, std::strerror(nErrno), "Export");
}

// The file gets the permissions a new file of the user's gets (mkstemp makes 0600).
void GiveUsualPermissions(int nFile) {
    // umask can be read only by setting it, so the old mask is put back at once. A mask of 022
    // gives 0644.
    const mode_t nMask = umask(0);
    umask(nMask);
    fchmod(nFile, 0666 & ~nMask);
}

}  // namespace

CExportFile::CExportFile(std::string strPath) : m_strPath(std::move(strPath)) {
    const std::filesystem::path target(m_strPath);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string strTemplate =
        (folder / ("." + target.filename().string() + ".part-XXXXXX")).string();
    std::vector<char> name(strTemplate.begin(), strTemplate.end());
    name.push_back('\0');
    const int nFile = mkstemp(name.data());
    if (nFile == -1) {
        throw FileError("Cannot create a file in the folder of", m_strPath, errno);
    }
    GiveUsualPermissions(nFile);
    close(nFile);
    m_strTempPath = name.data();
    m_stream.open(m_strTempPath, std::ios::binary | std::ios::trunc);
    // The destructor does not run for a constructor that throws, so the file is removed here.
    if (!m_stream) {
        std::remove(m_strTempPath.c_str());
        throw FileError("Cannot write", m_strTempPath, errno);
    }
}

CExportFile::~CExportFile() {
    if (!m_bCommitted) {
        m_stream.close();
        std::remove(m_strTempPath.c_str());
    }
}

void CExportFile::Commit() {
    m_stream.close();
    // Closing flushes the buffer, so a full disk may show only now.
    if (m_stream.fail()) {
        throw FileError("Cannot write all of", m_strPath, errno);
    }
    if (std::rename(m_strTempPath.c_str(), m_strPath.c_str()) != 0) {
        throw FileError("Cannot save", m_strPath, errno);
    }
    m_bCommitted = true;
}

}  // namespace rowdeck
