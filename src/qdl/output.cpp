#include "qdl/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "qdl/text.h"
#include "store/drives.h"

namespace quendal::qdl {

namespace fs = std::filesystem;

namespace {

// A stream buffer writing to a file descriptor in blocks; a failed write
// leaves the stream bad, and commit then refuses to put the file in place.
class FdBuffer : public std::streambuf {
public:
    explicit FdBuffer(int fd) : fd_(fd), block_(64 * 1024) { setp(block_.data(), block_.data() + block_.size()); }
    // The errno of the write that failed; 0 while none has.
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
            if (!drain() || !writeAll(s, std::size_t(n))) return 0;
            return n;
        }
        return std::streambuf::xsputn(s, n);
    }

private:
    bool writeAll(const char* p, std::size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(fd_, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                error_ = w < 0 ? errno : EIO;
                return false;
            }
            p += w;
            n -= std::size_t(w);
        }
        return true;
    }
    bool drain() {
        const bool ok = writeAll(pbase(), std::size_t(pptr() - pbase()));
        setp(block_.data(), block_.data() + block_.size());
        return ok;
    }

    int fd_;
    std::vector<char> block_;
    int error_ = 0;
};

fs::path directoryOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The file layer's words for the failure, so that a refusal names the owner
// and mode of what refused, as the program tells it.
std::string errnoText(const fs::path& concerned) {
    return failureReason(errno, concerned);
}

}  // namespace

AtomicOutput::~AtomicOutput() {
    stream_.reset();
    buffer_.reset();
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool AtomicOutput::open(const fs::path& target, std::string& problem) {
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
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            problem = errno == ENXIO ? "a FIFO that nobody reads" : errnoText(target_);
            return false;
        }
        (void)::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    } else {
        const fs::path dir = directoryOf(target_);
        std::string name = (dir / ("." + target_.filename().string() + ".qdl-XXXXXX")).string();
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0) {
            problem = errnoText(dir);
            return false;
        }
        temp_ = name;
    }
    buffer_ = std::make_unique<FdBuffer>(fd_);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    return true;
}

bool AtomicOutput::commit(std::string& problem, bool replace) {
    if (stream_) stream_->flush();
    const bool written = stream_ && *stream_;
    const int writeError = buffer_ ? static_cast<FdBuffer&>(*buffer_).error() : 0;
    stream_.reset();
    buffer_.reset();
    if (!written) {
        problem = writeError != 0 ? std::strerror(writeError) : "write failed";
        return false;
    }
    if (temp_.empty()) {  // a device: nothing to put in place
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!closed) problem = errnoText(target_);
        return closed;
    }
    // The file gets the mode a new file gets (mkstemp makes it private), or
    // the mode of the file it replaces.
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0) {
        (void)::fchmod(fd_, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(fd_, 0666 & ~mask);
        shareNewFile(fd_, target_);
    }
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
        fd_ = -1;
        problem = errnoText(temp_);
        return false;
    }
    fd_ = -1;
    // A directory that refuses names itself; a sticky one refuses another
    // user's file (EPERM), which is then named.
    const auto renameProblem = [&] {
        return errnoText(errno == EACCES ? directoryOf(target_) : target_);
    };
    if (replace) {
        if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            problem = renameProblem();
            return false;
        }
    } else if (!placeNew(temp_, target_)) {
        problem = errno == EEXIST ? "exists" : renameProblem();
        return false;
    }
    temp_.clear();
    syncDirectoryOf(target_);
    return true;
}

bool CommandOutput::open(const std::optional<std::string>& path, std::ostream& err) {
    path_ = path;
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
