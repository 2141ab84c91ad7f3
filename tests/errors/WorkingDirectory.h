// A fresh temporary working directory for one test, left again when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace rowdeck {

// Makes a new directory under /tmp, makes it the working directory and the
// state folder ($XDG_STATE_HOME, so the error log lands in its "rowdeck"
// folder) and, at the end, goes back and removes it with everything in it.
class CWorkingDirectory {
  public:
    CWorkingDirectory() : m_previous(std::filesystem::current_path()) {
        const char* pszState = std::getenv("XDG_STATE_HOME");
        m_bHadState = pszState != nullptr;
        m_strPreviousState = m_bHadState ? pszState : "";
        char name[] = "/tmp/rowdeck-test-XXXXXX";
        if (mkdtemp(name) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
            return;
        }
        m_path = name;
        std::filesystem::current_path(m_path);
        setenv("XDG_STATE_HOME", name, 1);
    }
    ~CWorkingDirectory() {
        if (m_bHadState) {
            setenv("XDG_STATE_HOME", m_strPreviousState.c_str(), 1);
        } else {
            unsetenv("XDG_STATE_HOME");
        }
        std::filesystem::current_path(m_previous);
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    CWorkingDirectory(const CWorkingDirectory&) = delete;
    CWorkingDirectory& operator=(const CWorkingDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
    bool m_bHadState = false;
    std::string m_strPreviousState;
};

inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// log with the time stamp of each entry ("dd/mm/yyyy  hh:mm:ss" at the start
// of a line) written as "<stamp>", for logs written with the real clock.
inline std::string WithoutStamps(const std::string& log) {
    const std::string shape = "00/00/0000  00:00:00";
    std::string result;
    std::size_t nLine = 0;
    while (nLine < log.size()) {
        std::size_t nEnd = log.find('\n', nLine);
        nEnd = nEnd == std::string::npos ? log.size() : nEnd + 1;
        std::string line = log.substr(nLine, nEnd - nLine);
        bool bStamp = line.size() >= shape.size();
        for (std::size_t i = 0; bStamp && i < shape.size(); ++i) {
            bStamp = shape[i] == '0' ? line[i] >= '0' && line[i] <= '9' : line[i] == shape[i];
        }
        result += bStamp ? "<stamp>" + line.substr(shape.size()) : line;
        nLine = nEnd;
    }
    return result;
}

}  // namespace rowdeck
