// Typed SQL that could end the query or start another one: Open, SetSort and SetFilter refuse
// it before anything is sent, and the view keeps its settings and page.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "core/Error.h"
#include "tests/engine/PageGridFixture.h"

namespace rowdeck {
namespace {

std::string Bytes(const std::string& strPath) {
    std::ifstream file(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Which setting a refused text is typed into.
enum class Setting { OrderBy, Hints, Where };

struct TypedSql {
    Setting setting;
    const char* pszText;
};

// An unterminated comment at the end (it swallowed the ORDER BY and the row
// limit) and an unbalanced clause with OR (wrapped in parentheses it became
// valid SQL whose OR defeated the key and data conditions), in each setting.
const TypedSql kRefused[] = {
    {Setting::Where, "Id > 7 /*"},          {Setting::Where, "Id > 0) OR (Id > 0"},
    {Setting::Where, "1=1 DELETE FROM T"},  {Setting::Hints, "INDEXED BY ixK /*"},
    {Setting::Hints, "NOT INDEXED) OR (1"}, {Setting::OrderBy, "K /*"},
    {Setting::OrderBy, "K) OR (K"},
};

class TypedSqlTest : public ::testing::Test {
  protected:
    TypedSqlTest() : m_browser(NumberedRows(30) + "CREATE INDEX ixK ON T(K);", 5) {}
    ~TypedSqlTest() override {
        EXPECT_EQ(Bytes(m_browser.m_db.Path()), m_strBytesBefore);
        for (const char* pszSuffix : {"-journal", "-wal", "-shm"}) {
            EXPECT_FALSE(std::filesystem::exists(m_browser.m_db.Path() + pszSuffix));
        }
    }

    Browser m_browser;
    TestGrid& m_grid = m_browser.m_grid;
    const std::string m_strBytesBefore = Bytes(m_browser.m_db.Path());
};

TEST_F(TypedSqlTest, OpenRefusesBeforeItStoresOrSends) {
    for (const TypedSql& typed : kRefused) {
        const std::string strOrderBy = typed.setting == Setting::OrderBy ? typed.pszText : "K";
        const std::string strHints = typed.setting == Setting::Hints ? typed.pszText : "";
        const std::string strWhere = typed.setting == Setting::Where ? typed.pszText : "";
        m_grid.Close();
        m_browser.AddColumns({{"Id", "%d"}, {"Name", "%s"}});
        EXPECT_THROW(m_grid.Open("T", "Id", strOrderBy, "%d", strHints, strWhere, 0, false),
                     SqlFragmentError)
            << typed.pszText;
        EXPECT_FALSE(m_grid.IsOpen());
        EXPECT_EQ(m_grid.Table(), "") << "nothing is stored";
        EXPECT_EQ(m_browser.m_doc.QueryCount(), 0u) << typed.pszText;
    }
}

TEST_F(TypedSqlTest, SetSortAndSetFilterRefuseAndKeepThePage) {
    ASSERT_TRUE(m_browser.OpenT("K", "%d", "Id > 2"));
    m_grid.MoveNextPage();
    m_grid.MoveNextPage();
    const std::vector<std::int32_t> page = m_browser.Page();
    ASSERT_EQ(page, Range(8, 12));
    m_browser.QueryTexts();
    for (const TypedSql& typed : kRefused) {
        if (typed.setting == Setting::Where) {
            EXPECT_THROW(m_grid.SetFilter(typed.pszText), SqlFragmentError) << typed.pszText;
        } else {
            const std::string strOrderBy = typed.setting == Setting::OrderBy ? typed.pszText : "K";
            const std::string strHints = typed.setting == Setting::Hints ? typed.pszText : "";
            EXPECT_THROW(m_grid.SetSort(strOrderBy, "%d", strHints), SqlFragmentError)
                << typed.pszText;
        }
        EXPECT_TRUE(m_browser.QueryTexts().empty()) << typed.pszText;
        EXPECT_EQ(m_browser.Page(), page);
        EXPECT_EQ(m_grid.Where(), "Id > 2");
        EXPECT_EQ(m_grid.Hints(), "");
    }
    std::string strOrderBy, strFormat, strHints;
    m_grid.GetSort(strOrderBy, strFormat, strHints);
    EXPECT_EQ(strOrderBy, "K");
    // The view goes on browsing in order after the refusals.
    m_grid.MoveNextPage();
    m_grid.MoveNextPage();
    EXPECT_EQ(m_browser.Page(), Range(18, 22));
}

}  // namespace
}  // namespace rowdeck
