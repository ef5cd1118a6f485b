#include "archive/file_copy.h"

#include "config/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quorel {

namespace {

QString system_reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Closes a descriptor when the scope ends.
struct Descriptor {
    int fd = -1;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // Closes now and reports the close's own error (a delayed write failure shows here on some file systems).
    int close_now() {
        const int result = ::close(fd);
        fd = -1;
        return result == 0 ? 0 : errno;
    }
};

void copy_descriptors(int input, int output) {
    std::vector<char> block(1 << 20);
    for (;;) {
        const ssize_t got = ::read(input, block.data(), block.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw InvalidInput(system_reason(errno));
        }
        if (got == 0) {
            break;
        }
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(output, block.data() + written, static_cast<size_t>(got - written));
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw InvalidInput(system_reason(errno));
            }
            written += n;
        }
    }
}

void copy_into(const QString& source, const QString& destination, int flags) {
    Descriptor input(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (input.fd < 0) {
        throw InvalidInput(system_reason(errno));
    }
    Descriptor output(::open(QFile::encodeName(destination).constData(), O_WRONLY | O_CLOEXEC | flags, 0644));
    if (output.fd < 0) {
        throw InvalidInput(system_reason(errno));
    }
    copy_descriptors(input.fd, output.fd);
    // A device (the tests' full disk) cannot be synced; a file that cannot be is a failed copy.
    struct stat info;
    if (::fstat(output.fd, &info) == 0 && S_ISREG(info.st_mode) && ::fsync(output.fd) != 0) {
        throw InvalidInput(system_reason(errno));
    }
    if (const int error = output.close_now()) {
        throw InvalidInput(system_reason(error));
    }
}

}  // namespace

void copy_file_contents(const QString& source, const QString& destination) {
    copy_into(source, destination, O_CREAT | O_TRUNC);
}

void copy_file_keeping_time(const QString& source, const QString& target) {
    const QString folder = QFileInfo(target).absolutePath();
    QString temporary;
    try {
        // 8 + 16 + 8 bytes, whatever the target is called.
        temporary = QDir(folder).filePath(
            TEMPORARY_PREFIX +
            QStringLiteral("%1.partial").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        copy_into(source, temporary, O_CREAT | O_EXCL);
        struct stat info;
        if (::stat(QFile::encodeName(source).constData(), &info) != 0) {
            throw InvalidInput(system_reason(errno));
        }
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        if (::utimensat(AT_FDCWD, QFile::encodeName(temporary).constData(), times, 0) != 0) {
            throw InvalidInput(system_reason(errno));
        }
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
            throw InvalidInput(system_reason(errno));
        }
    } catch (const InvalidInput& error) {
        if (!temporary.isEmpty()) {
            ::unlink(QFile::encodeName(temporary).constData());
        }
        throw InvalidInput(QStringLiteral("Could not copy %1 into the library: %2")
                               .arg(QFileInfo(source).fileName(), error.message()));
    }
}

}  // namespace quorel
