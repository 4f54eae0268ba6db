#include "qdl/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "qdl/text.h"
#include "ui/console/write_all.h"

namespace quendal::qdl {

namespace fs = std::filesystem;

namespace {

// A stream buffer handing its bytes on in blocks, to the atomic file or to a
// device; a failed write leaves the stream bad, and commit then refuses to
// put the file in place.
class BlockBuffer : public std::streambuf {
public:
    BlockBuffer(AtomicFile* file, int device) : file_(file), device_(device), block_(64 * 1024) {
        setp(block_.data(), block_.data() + block_.size());
    }
    // The errno of a device's write that failed; 0 while none has (the
    // atomic file keeps its own).
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override {
        if (!drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (n >= std::streamsize(block_.size())) {
            if (!drain() || !put({s, std::size_t(n)})) return 0;
            return n;
        }
        return std::streambuf::xsputn(s, n);
    }

private:
    bool put(std::string_view bytes) {
        if (bytes.empty()) return true;
        if (file_) return file_->write(bytes);
        if (writeAll(device_, bytes)) return true;
        error_ = errno;
        return false;
    }
    bool drain() {
        const bool ok = put({pbase(), std::size_t(pptr() - pbase())});
        setp(block_.data(), block_.data() + block_.size());
        return ok;
    }

    AtomicFile* file_;
    int device_;
    std::vector<char> block_;
    int error_ = 0;
};

// The file layer's words for the last failure, so that a refusal names the
// owner and mode of what refused, as the program tells it.
std::string lastReason() {
    const std::string reason = lastFailureReason();
    return reason.empty() ? "write failed" : reason;
}

// The file layer's answer, and where it failed the words for qdl's message.
bool succeeded(FileError error, std::string& problem) {
    if (error == FileError::none) return true;
    problem = error == FileError::exists ? "exists" : lastReason();
    return false;
}

}  // namespace

AtomicOutput::~AtomicOutput() {
    stream_.reset();
    buffer_.reset();
    if (device_ >= 0) ::close(device_);
}

bool AtomicOutput::open(const fs::path& target, std::string& problem, IfExists ifExists) {
    // A link is written through onto its target, as a shell's > would.
    target_ = followPermittedLinks(target);
    if (target_.empty()) {
        problem = "a link that may not be followed";
        return false;
    }
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            problem = "is a directory";
            return false;
        }
        device_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (device_ < 0) {
            problem = errno == ENXIO ? "a FIFO that nobody reads" : failureReason(errno, target_);
            return false;
        }
        (void)::fcntl(device_, F_SETFL, ::fcntl(device_, F_GETFL) & ~O_NONBLOCK);
        buffer_ = std::make_unique<BlockBuffer>(nullptr, device_);
    } else {
        if (!succeeded(file_.open(target, ifExists), problem)) return false;
        buffer_ = std::make_unique<BlockBuffer>(&file_, -1);
    }
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    return true;
}

bool AtomicOutput::commit(std::string& problem) {
    if (stream_) stream_->flush();
    const bool written = stream_ && *stream_;
    const int deviceError = buffer_ ? static_cast<BlockBuffer&>(*buffer_).error() : 0;
    stream_.reset();
    buffer_.reset();
    if (device_ >= 0) {  // nothing to put in place
        const bool closed = ::close(device_) == 0;
        const int closeError = errno;
        device_ = -1;
        if (!written)
            problem = deviceError != 0 ? std::strerror(deviceError) : "write failed";
        else if (!closed)
            problem = failureReason(closeError, target_);
        return written && closed;
    }
    // A stream gone bad is a write the file refused, and commit refuses the
    // file with that write's reason.
    return succeeded(file_.commit(), problem);
}

bool CommandOutput::open(const std::optional<std::string>& path, std::ostream& err) {
    // "-" is standard output, as curl -o and sort -o take it.
    path_ = path && *path != "-" ? path : std::nullopt;
    if (!path_) return true;
    std::string problem;
    if (file_.open(*path_, problem)) return true;
    err << "qdl: " << visibleText(*path_) << ": cannot be written: " << problem << "\n";
    return false;
}

bool CommandOutput::finish(std::ostream& err) {
    if (path_) {
        std::string problem;
        if (file_.commit(problem)) return true;
        err << "qdl: " << visibleText(*path_) << ": cannot be written: " << problem << "\n";
        return false;
    }
    out_.flush();
    if (out_) return true;
    err << "qdl: standard output: write failed\n";
    return false;
}

}  // namespace quendal::qdl
