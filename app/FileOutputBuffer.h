// FileOutputBuffer: a stream buffer that writes to a file descriptor it owns.
#pragma once

#include <array>
#include <streambuf>

namespace rowdeck {

// Buffers what a std::ostream writes and hands it to write(2) on nFile,
// which it closes when it ends. The first failed write is kept (its errno),
// every later one fails at once, so the stream goes bad and stays bad.
class FileOutputBuffer : public std::streambuf {
  public:
    // nFile: an open descriptor or -1 (every write then fails with EBADF).
    explicit FileOutputBuffer(int nFile = -1);
    ~FileOutputBuffer() override;
    FileOutputBuffer(const FileOutputBuffer&) = delete;
    FileOutputBuffer& operator=(const FileOutputBuffer&) = delete;

    // Takes nFile over, closing the descriptor held before.
    void Reset(int nFile);
    int Descriptor() const { return m_nFile; }
    // Writes what is buffered; false when this or an earlier write failed.
    bool Flush();
    // The errno of the first failed write; 0 when none failed.
    int GetError() const { return m_nError; }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* pText, std::streamsize nCount) override;
    int sync() override;

  private:
    bool WriteAll(const char* pText, std::size_t nCount);

    std::array<char, 1 << 16> m_buffer{};
    int m_nFile;
    int m_nError = 0;
};

}  // namespace rowdeck
