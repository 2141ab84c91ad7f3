// A small SQLite file for the window tests: People, 10,000 rows with unique IDs.
#pragma once

#include <string>

#include <QTemporaryDir>

namespace rowdeck::test {

// People(ID INTEGER PRIMARY KEY 1..10000, Name TEXT 'Person 00001'...,
// Code TEXT = the ID as text except for ID 15, whose Code is 'x', Salary REAL
// = ID * 10.5); Notes(ID, Body TEXT, Score REAL, "Last Seen" TEXT d, b, c, a) with
// a NULL row 1, two lines in row 2, "short" in row 3 and 5,000 'w' in row 4. Made once per process
// in a temporary folder.
class TestDatabase {
  public:
    static constexpr int kRows = 10000;
    static constexpr int kBadCodeId = 15;

    // The file's path; the file is made at the first call.
    static const std::string& Path();

  private:
    TestDatabase();
    QTemporaryDir m_folder;
    std::string m_strPath;
};

}  // namespace rowdeck::test
