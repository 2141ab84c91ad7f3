// TestDatabase: a temporary SQLite file that a test fills with SQL and removes again.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "datasource/SqliteHandle.h"

namespace rowdeck {

class TestDatabase {
  public:
    // Creates the file and runs script in it.
    explicit TestDatabase(const std::string& script) {
        std::string strTemplate = TempDirectory() + "/rowdeck-engine-XXXXXX";
        const int nFile = mkstemp(strTemplate.data());
        if (nFile == -1) {
            throw std::runtime_error("cannot create a temporary database file");
        }
        close(nFile);
        m_strPath = strTemplate;
        Exec(script);
    }
    ~TestDatabase() { std::remove(m_strPath.c_str()); }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& Path() const { return m_strPath; }

    // Runs script on a connection of its own that may write.
    void Exec(const std::string& script) const {
        sqlite3* pRaw = nullptr;
        int nCode = sqlite3_open_v2(m_strPath.c_str(), &pRaw, SQLITE_OPEN_READWRITE, nullptr);
        const SqliteConnection pDb(pRaw);
        char* pMessage = nullptr;
        if (nCode == SQLITE_OK) {
            nCode = sqlite3_exec(pDb.get(), script.c_str(), nullptr, nullptr, &pMessage);
        }
        const std::string strMessage = pMessage != nullptr ? pMessage : sqlite3_errstr(nCode);
        sqlite3_free(pMessage);
        if (nCode != SQLITE_OK) {
            throw std::runtime_error("test script failed: " + strMessage);
        }
    }

  private:
    static std::string TempDirectory() {
        const char* pDir = std::getenv("TMPDIR");
        return pDir != nullptr && *pDir != '\0' ? pDir : "/tmp";
    }

    std::string m_strPath;
};

}  // namespace rowdeck
