// What FreeTDS sends for a SQL Server login, recorded by a loopback listener in the server's place.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "core/Error.h"
#include "datasource/ConnectionString.h"
#include "datasource/OdbcConnection.h"
#include "tests/common/TdsListener.h"

namespace rowdeck {
namespace {

using test::CTdsListener;
using namespace std::chrono_literals;

const std::string kPassword = "Wire-Pa55word";

// The password as UTF-16LE, the form a TDS 7 login would carry it in clear.
std::string Utf16(const std::string& text) {
    std::string wide;
    for (char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

// One login attempt on a thread of its own, so the test can watch the wire
// while the driver waits for an answer that never comes.
class CLoginAttempt {
  public:
    CLoginAttempt(const std::string& server, int nDefaultPort)
        : m_result(std::async(std::launch::async, [server, nDefaultPort] {
              COdbcConnection connection;
              connection.Open(BuildConnectionString(server, "master", nDefaultPort), "sa",
                              kPassword);
          })) {}
    // The attempt must fail once the listener has gone.
    void ExpectFailure() { EXPECT_THROW(m_result.get(), DatabaseError); }

  private:
    std::future<void> m_result;
};

TEST(SqlServerWireTest, ABareHostReachesPort1433WithATds7PreLogin) {
    auto pListener =
        std::make_unique<CTdsListener>(CTdsListener::Mode::Silent, kDefaultSqlServerPort);
    if (!pListener->Bound()) {
        GTEST_SKIP() << "port 1433 is taken on this machine";
    }
    CLoginAttempt attempt("127.0.0.1", kDefaultSqlServerPort);
    ASSERT_TRUE(pListener->WaitForPacket(0x12, 10s)) << "no pre-login arrived at port 1433";
    EXPECT_EQ(static_cast<unsigned char>(pListener->Received().at(0)), 0x12);
    pListener.reset();
    attempt.ExpectFailure();
}

TEST(SqlServerWireTest, ABareHostUsesTheDefaultPortAndAHostWithAPortUsesThatOne) {
    for (bool bPortTyped : {false, true}) {
        auto pListener = std::make_unique<CTdsListener>(CTdsListener::Mode::Silent);
        ASSERT_TRUE(pListener->Bound());
        const int nPort = pListener->Port();
        // Typed as "host,port", the default (a port nothing listens on) must not count.
        CLoginAttempt attempt(bPortTyped ? "127.0.0.1," + std::to_string(nPort) : "127.0.0.1",
                              bPortTyped ? 1 : nPort);
        EXPECT_TRUE(pListener->WaitForPacket(0x12, 10s)) << "port typed: " << bPortTyped;
        pListener.reset();
        attempt.ExpectFailure();
    }
}

TEST(SqlServerWireTest, TheLoginIsTds74AndThePasswordNeverTravelsInClear) {
    auto pListener = std::make_unique<CTdsListener>(CTdsListener::Mode::AnswerPreLogin);
    ASSERT_TRUE(pListener->Bound());
    CLoginAttempt attempt("127.0.0.1," + std::to_string(pListener->Port()), 1);
    ASSERT_TRUE(pListener->WaitForPacket(0x10, 10s)) << "no TDS 7 login arrived";
    const std::string bytes = pListener->Received();
    pListener.reset();
    attempt.ExpectFailure();

    EXPECT_EQ(static_cast<unsigned char>(bytes.at(0)), 0x12);
    // The login packet follows the pre-login; its TDS version (offset 4 of
    // the payload, little-endian) is 7.4.
    const std::size_t nPreLogin =
        (static_cast<unsigned char>(bytes[2]) << 8) | static_cast<unsigned char>(bytes[3]);
    ASSERT_GT(bytes.size(), nPreLogin + 16);
    EXPECT_EQ(static_cast<unsigned char>(bytes[nPreLogin]), 0x10);
    EXPECT_EQ(bytes.substr(nPreLogin + 8 + 4, 4), std::string("\x04\x00\x00\x74", 4));
    EXPECT_EQ(bytes.find(kPassword), std::string::npos);
    EXPECT_EQ(bytes.find(Utf16(kPassword)), std::string::npos);
    EXPECT_NE(bytes.find(Utf16("sa")), std::string::npos) << "the login ID travels as typed";
}

}  // namespace
}  // namespace rowdeck
