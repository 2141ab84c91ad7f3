// CTdsListener: a loopback TCP listener standing where a SQL Server would, recording what arrives.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rowdeck::test {

// Listens on 127.0.0.1 and keeps every byte that clients send. It never
// completes a login: Silent answers nothing at all (a server that accepts and
// hangs); AnswerPreLogin answers the first TDS pre-login with "encryption not
// supported", so a TDS 7 client goes on to send its login packet, and then
// answers nothing more. The connections end when the listener does.
class CTdsListener {
  public:
    enum class Mode { Silent, AnswerPreLogin };

    // nPort 0: a free port of the system's choice. Bound() is false when the
    // port could not be had.
    explicit CTdsListener(Mode mode, int nPort = 0) : m_mode(mode) {
        m_nSocket = socket(AF_INET, SOCK_STREAM, 0);
        int nReuse = 1;
        setsockopt(m_nSocket, SOL_SOCKET, SO_REUSEADDR, &nReuse, sizeof nReuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(nPort));
        if (bind(m_nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_nSocket, 8) != 0) {
            close(m_nSocket);
            m_nSocket = -1;
            return;
        }
        socklen_t nLength = sizeof address;
        getsockname(m_nSocket, reinterpret_cast<sockaddr*>(&address), &nLength);
        m_nPort = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { AcceptLoop(); });
    }

    ~CTdsListener() {
        m_bStopping = true;
        if (m_nSocket >= 0) {
            shutdown(m_nSocket, SHUT_RDWR);
            close(m_nSocket);
        }
        if (m_acceptor.joinable()) {
            m_acceptor.join();
        }
        for (int nClient : m_clients) {
            shutdown(nClient, SHUT_RDWR);
        }
        for (std::thread& reader : m_readers) {
            reader.join();
        }
        for (int nClient : m_clients) {
            close(nClient);
        }
    }
    CTdsListener(const CTdsListener&) = delete;
    CTdsListener& operator=(const CTdsListener&) = delete;

    bool Bound() const { return m_nSocket >= 0; }
    int Port() const { return m_nPort; }
    int Connections() const { return m_nConnections; }

    // Every byte received so far, all connections in the order they came.
    std::string Received() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

    // Waits until a whole TDS packet of type nType has arrived; false when
    // it has not within timeout.
    bool WaitForPacket(std::uint8_t nType, std::chrono::milliseconds timeout) const {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, timeout, [&] { return HasPacket(m_received, nType); });
    }

    // True when bytes hold a whole TDS packet of type nType at a packet boundary.
    static bool HasPacket(const std::string& bytes, std::uint8_t nType) {
        std::size_t nAt = 0;
        while (nAt + 8 <= bytes.size()) {
            const std::size_t nLength = (static_cast<unsigned char>(bytes[nAt + 2]) << 8) |
                                        static_cast<unsigned char>(bytes[nAt + 3]);
            if (nLength < 8 || nAt + nLength > bytes.size()) {
                return false;
            }
            if (static_cast<unsigned char>(bytes[nAt]) == nType) {
                return true;
            }
            nAt += nLength;
        }
        return false;
    }

  private:
    void AcceptLoop() {
        for (;;) {
            int nClient = accept(m_nSocket, nullptr, nullptr);
            if (nClient < 0 || m_bStopping) {
                if (nClient >= 0) {
                    close(nClient);
                }
                return;
            }
            ++m_nConnections;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_clients.push_back(nClient);
            m_readers.emplace_back([this, nClient] { ReadLoop(nClient); });
        }
    }

    void ReadLoop(int nClient) {
        bool bAnswered = false;
        std::string mine;
        char buffer[4096];
        for (;;) {
            const ssize_t nRead = recv(nClient, buffer, sizeof buffer, 0);
            if (nRead <= 0) {
                return;
            }
            mine.append(buffer, static_cast<std::size_t>(nRead));
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.append(buffer, static_cast<std::size_t>(nRead));
            }
            m_arrived.notify_all();
            if (m_mode == Mode::AnswerPreLogin && !bAnswered && HasPacket(mine, 0x12)) {
                bAnswered = true;
                const std::vector<unsigned char> answer = PreLoginAnswer();
                send(nClient, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
        }
    }

    // A tabular-result packet with the pre-login options VERSION (15.0) and
    // ENCRYPTION = not supported.
    static std::vector<unsigned char> PreLoginAnswer() {
        const std::vector<unsigned char> payload = {
            0x00, 0x00, 0x0B, 0x00, 0x06,        // VERSION at 11, 6 bytes
            0x01, 0x00, 0x11, 0x00, 0x01,        // ENCRYPTION at 17, 1 byte
            0xFF,                                // end of the options
            0x0F, 0x00, 0x07, 0xD0, 0x00, 0x00,  // 15.0.2000, sub-build 0
            0x02,                                // ENCRYPT_NOT_SUP
        };
        const std::size_t nLength = payload.size() + 8;
        std::vector<unsigned char> packet = {0x04,
                                             0x01,
                                             static_cast<unsigned char>(nLength >> 8),
                                             static_cast<unsigned char>(nLength & 0xFF),
                                             0x00,
                                             0x00,
                                             0x01,
                                             0x00};
        packet.insert(packet.end(), payload.begin(), payload.end());
        return packet;
    }

    Mode m_mode;
    int m_nSocket = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStopping{false};
    std::atomic<int> m_nConnections{0};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::string m_received;
    std::vector<int> m_clients;
    std::vector<std::thread> m_readers;
    std::thread m_acceptor;
};

}  // namespace rowdeck::test
