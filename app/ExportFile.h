// CExportFile: a file that appears under its name only when it is complete.
#pragma once

#include <fstream>
#include <string>

namespace rowdeck {

// Writes to a new temporary file beside strPath (same folder, so the rename
// cannot cross file systems) and renames it to strPath on Commit. Destroyed
// without Commit, for a cancel or an error, it removes the temporary file, so
// no partial file ever stands under the chosen name and a file already there
// stays as it was. Throws Error when the folder cannot take the file.
class CExportFile {
  public:
    explicit CExportFile(std::string strPath);
    ~CExportFile();
    CExportFile(const CExportFile&) = delete;
    CExportFile& operator=(const CExportFile&) = delete;

    std::ostream& Stream() { return m_stream; }
    // Closes the file and moves it to its name; throws Error when the data
    // could not all be written or the rename fails.
    void Commit();

  private:
    std::string m_strPath;
    std::string m_strTempPath;
    std::ofstream m_stream;
    bool m_bCommitted = false;
};

}  // namespace rowdeck
