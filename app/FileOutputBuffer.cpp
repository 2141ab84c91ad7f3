// FileOutputBuffer: write(2) in a loop that takes short writes and EINTR.
#include "app/FileOutputBuffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rowdeck {

// Text collects in the 65536 bytes of m_buffer until they are full, a text exceeds the room left
// or the stream is flushed; WriteAll then hands it to the descriptor. The first errno stops later
// writes until Reset.
FileOutputBuffer::FileOutputBuffer(int nFile) : m_nFile(nFile) {
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

FileOutputBuffer::~FileOutputBuffer() {
    Reset(-1);
}

// Text still buffered is dropped, not written, so Flush must come first where it matters.
void FileOutputBuffer::Reset(int nFile) {
    if (m_nFile >= 0) {
        close(m_nFile);
    }
    m_nFile = nFile;
    m_nError = 0;
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

bool FileOutputBuffer::WriteAll(const char* pText, std::size_t nCount) {
    if (m_nError != 0) {
        return false;
    }
    if (m_nFile < 0) {
        m_nError = EBADF;
        return false;
    }
    while (nCount > 0) {
        const ssize_t nWritten = write(m_nFile, pText, nCount);
        if (nWritten < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_nError = errno;
            return false;
        }
        // After a short write the loop goes on with the rest: 4096 of 10000 bytes taken leaves
        // 5904.
        pText += nWritten;
        nCount -= static_cast<std::size_t>(nWritten);
    }
    return true;
}

bool FileOutputBuffer::Flush() {
    const bool bWritten = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // Emptied after a failure too, so no part already written can go out twice.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return bWritten;
}

FileOutputBuffer::int_type FileOutputBuffer::overflow(int_type c) {
    if (!Flush()) {
        return traits_type::eof();
    }
    // With eof there is no character to store, and not_eof turns it into a success value.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize FileOutputBuffer::xsputn(const char* pText, std::streamsize nCount) {
    const auto nRoom = static_cast<std::streamsize>(epptr() - pptr());
    if (nCount <= nRoom) {
        std::memcpy(pptr(), pText, static_cast<std::size_t>(nCount));
        pbump(static_cast<int>(nCount));
        return nCount;
    }
    // Longer than the room left: what is buffered, then the text itself.
    if (!Flush() || !WriteAll(pText, static_cast<std::size_t>(nCount))) {
        // Reports 0 even when part of the text was written.
        return 0;
    }
    return nCount;
}

int FileOutputBuffer::sync() {
    return Flush() ? 0 : -1;
}

}  // namespace rowdeck
