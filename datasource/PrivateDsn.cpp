// CPrivateDsn: the temporary odbc.ini with one data source, and ODBCINI pointed at it.
#include "datasource/PrivateDsn.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>

#include "core/Error.h"
#include "core/Text.h"

namespace rowdeck {

namespace {

// Builds the ini text in memory, writes it to a file in a fresh folder and only then points
// ODBCINI there. A bad attribute therefore throws before anything is on disk, and a failed write
// before the environment changes. The destructor undoes these steps, starting with the
// environment.
std::string TemporaryParent() {
    const char* pszTemp = std::getenv("TMPDIR");
    return pszTemp != nullptr && *pszTemp != '\0' ? pszTemp : "/tmp";
}

// One "key = value" line; the driver manager trims blanks around both and
// reads the value to the line's end. The driver's name loses the braces a
// connection string needs around it.
std::string IniLine(const std::pair<std::string, std::string>& attribute) {
    const auto& [key, value] = attribute;
    const bool bPlainKey = !key.empty() && key.find_first_of("=[]\r\n") == std::string::npos;
    // A blank at either end would be lost when the value is read back, so " db1" is refused while
    // "db1" passes. An empty value is allowed, and is tested first because front() and back() need
    // a character.
    if (!bPlainKey || value.find_first_of("\r\n") != std::string::npos ||
        (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back())))) {
        throw DatabaseError(
            "The connection attribute " + key + " cannot be written for a login with this password",
            "", "Rowdeck");
    }
    return key + " = " + value + "\n";
}

// write may take fewer bytes than asked: of 100 bytes with 60 taken, the next round sends 40 from
// offset 60. A result of 0 counts as failure, so the loop cannot spin.
void WriteAll(int nFile, const std::string& text) {
    std::size_t nDone = 0;
    while (nDone < text.size()) {
        const ssize_t nWritten = write(nFile, text.data() + nDone, text.size() - nDone);
        if (nWritten <= 0) {
            throw DatabaseError("The data source of the login could not be written", "", "Rowdeck");
        }
        nDone += static_cast<std::size_t>(nWritten);
    }
}

}  // namespace

CPrivateDsn::CPrivateDsn(const std::vector<std::pair<std::string, std::string>>& attributes) {
    std::string text = std::string("[") + kName + "]\n";
    for (const auto& attribute : attributes) {
        text += IniLine(attribute);
    }
    std::string pattern = TemporaryParent() + "/rowdeck-login-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw DatabaseError("No folder for the data source of the login in " + TemporaryParent(),
                            "", "Rowdeck");
    }
    // mkdtemp has replaced the X's in place, so pattern now holds the real path.
    m_strFolder = pattern;
    m_strFile = m_strFolder + "/odbc.ini";
    const int nFile = open(m_strFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (nFile < 0) {
        rmdir(m_strFolder.c_str());
        throw DatabaseError("The data source of the login could not be written", "", "Rowdeck");
    }
    // No destructor runs for a constructor that throws, so the file and folder are removed here.
    try {
        WriteAll(nFile, text);
    } catch (...) {
        close(nFile);
        unlink(m_strFile.c_str());
        rmdir(m_strFolder.c_str());
        throw;
    }
    close(nFile);
    if (const char* pszPrevious = std::getenv("ODBCINI")) {
        // Copied before setenv, which may invalidate the pointer; staying empty records that the
        // variable was unset.
        m_previousOdbcIni = pszPrevious;
    }
    setenv("ODBCINI", m_strFile.c_str(), 1);
}

CPrivateDsn::~CPrivateDsn() {
    if (m_previousOdbcIni) {
        setenv("ODBCINI", m_previousOdbcIni->c_str(), 1);
    } else {
        unsetenv("ODBCINI");
    }
    // The file goes first, as rmdir removes only an empty folder.
    unlink(m_strFile.c_str());
    rmdir(m_strFolder.c_str());
}

}  // namespace rowdeck
