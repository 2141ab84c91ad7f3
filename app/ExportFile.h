// CExportFile: the file an export writes, which replaces the old one only when it is complete.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "app/FileOutputBuffer.h"

namespace rowdeck {

// What strPath names decides how it is written:
// - a regular file, or nothing yet: a temporary file in the same folder
//   (unnamed where the file system allows it, so not even SIGKILL leaves it
//   behind) that takes the name on Commit, so no partial file ever stands
//   under the name and a file already there stays as it was until then;
// - a symbolic link: the same for the file it points to; the link stays;
// - a FIFO or a character device (a terminal, /dev/stdout on a pipe,
//   /dev/null): written to directly, nothing is replaced;
// - a directory or anything else: an Error naming it.
// Never the database being read, its journal or its write-ahead log (by
// device and inode, and by name for those not there yet). While a named
// temporary file exists, SIGINT, SIGTERM and SIGHUP remove it before they
// end the process. Destroyed without Commit (a cancel or an error), it
// removes its temporary file. Throws Error when the file cannot be made.
class CExportFile {
  public:
    // strSourceDatabase: the database file the export reads, "" for none.
    // bAllowUnnamed false: always a named temporary file, as on a file system
    // without unnamed ones.
    explicit CExportFile(std::string strPath, const std::string& strSourceDatabase = "",
                         bool bAllowUnnamed = true);
    ~CExportFile();
    CExportFile(const CExportFile&) = delete;
    CExportFile& operator=(const CExportFile&) = delete;

    std::ostream& Stream() { return m_stream; }
    // Writes out what is left and moves the file to its name; throws Error
    // when the data could not all be written or the file cannot take its name.
    void Commit();

  private:
    class CSignalCleanup;

    void OpenDirect();
    void OpenTemporary(bool bAllowUnnamed);
    void LinkUnnamedFile();
    void CheckNotSource(const std::string& strTarget) const;
    void RemoveTemporary() noexcept;

    std::string m_strPath;            // as given, for messages
    std::string m_strSourceDatabase;  // "" for none
    std::string m_strTarget;          // the name replaced on Commit: links followed
    std::string m_strTempPath;        // the named temporary file; "" while there is none
    bool m_bDirect = false;           // a FIFO or a device, written in place
    bool m_bUnnamed = false;          // the file is still unnamed (O_TMPFILE)
    bool m_bCommitted = false;
    std::unique_ptr<CSignalCleanup> m_pCleanup;
    FileOutputBuffer m_buffer;
    std::ostream m_stream{&m_buffer};
};

}  // namespace rowdeck
