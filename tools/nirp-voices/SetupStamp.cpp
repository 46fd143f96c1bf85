#include "SetupStamp.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voices {

namespace {

// The first line; a stamp of another format is not read.
constexpr std::string_view Format = "nirp-voices setup stamp 1\n";
// A stamp of the starter folder is some 40 KB; anything much larger is not one.
constexpr size_t MaxStampBytes = 4 << 20;
constexpr std::string_view SumKey = "sum ";

long long nsOf(const timespec &t)
{
    return (long long)t.tv_sec * 1'000'000'000 + t.tv_nsec;
}

// FNV-1a, 64 bits: enough to tell a damaged or cut-off stamp from a whole one.
std::string sumOf(std::string_view text)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : text)
        h = (h ^ std::uint64_t(static_cast<unsigned char>(c))) * 1099511628211ull;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

struct Looked
{
    std::string text;  // the identity, "absent", or for a link its own identity, '>' and its target's
    bool quiet = true; // every time seen is older than the limit given
    bool ok = true;    // false when the file could not be looked at
};

// What lies at path (relative to dirfd, or absolute), through a link when `follow`.
Looked look(int dirfd, const char *path, bool follow, long long quietBeforeNs)
{
    Looked l;
    const auto add = [&](const struct stat &st) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "%llu:%llu:%o:%lld:%lld.%09ld:%lld.%09ld", (unsigned long long)st.st_dev,
                      (unsigned long long)st.st_ino, unsigned(st.st_mode), (long long)st.st_size,
                      (long long)st.st_mtim.tv_sec, st.st_mtim.tv_nsec, (long long)st.st_ctim.tv_sec,
                      st.st_ctim.tv_nsec);
        l.text += buf;
        l.quiet = l.quiet && nsOf(st.st_mtim) < quietBeforeNs && nsOf(st.st_ctim) < quietBeforeNs;
    };
    const auto missing = [] { return errno == ENOENT || errno == ENOTDIR || errno == ELOOP; };
    struct stat st = {};
    if (::fstatat(dirfd, path, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        l.ok = missing();
        l.text = l.ok ? "absent" : "?";
        return l;
    }
    add(st);
    if (S_ISLNK(st.st_mode)) {
        l.text += '>';
        struct stat target = {};
        if (::fstatat(dirfd, path, &target, 0) == 0)
            add(target);
        else if (missing())
            l.text += "absent";
        else
            l.ok = false;
    }
    return l;
}

bool same(const Looked &now, std::string_view recorded)
{
    return now.ok && now.text == recorded;
}

bool exists(int dirfd, const char *path)
{
    struct stat st = {};
    return ::fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

class Folder
{
public:
    explicit Folder(const std::string &dir) : m_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Folder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The stamp's bytes, or nothing when it is not a regular file or cannot be read whole. Opened without waiting, so
// that a named pipe in its place cannot hold the start.
std::optional<std::string> readStamp(int dirfd)
{
    const int fd = ::openat(dirfd, SetupStampName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> text;
    struct stat st = {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && size_t(st.st_size) <= MaxStampBytes) {
        std::string bytes(size_t(st.st_size), '\0');
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        if (got == bytes.size())
            text = std::move(bytes);
    }
    ::close(fd);
    return text;
}

} // namespace

std::optional<std::string> takeSetupStamp(const std::string &dir, const std::string &tool,
                                          const std::vector<StampEntry> &entries)
{
    const Folder folder(dir);
    if (folder.fd() < 0)
        return std::nullopt;
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long quietBefore = nsOf(now) - (long long)SetupStampQuietMs * 1'000'000;

    std::string text(Format);
    const Looked program = look(AT_FDCWD, tool.c_str(), true, quietBefore);
    if (!program.ok || !program.quiet || program.text == "absent")
        return std::nullopt;
    text += "tool " + program.text + '\n';
    for (const StampEntry &e : entries) {
        if (e.path.empty() || e.path.find('\n') != std::string::npos || e.path.find('\0') != std::string::npos)
            return std::nullopt;
        if (e.existenceOnly) {
            if (!exists(folder.fd(), e.path.c_str()))
                return std::nullopt;
            text += "exists " + e.path + '\n';
            continue;
        }
        const Looked l = look(folder.fd(), e.path.c_str(), false, quietBefore);
        if (!l.ok || !l.quiet)
            return std::nullopt;
        text += "file " + l.text + ' ' + e.path + '\n';
    }
    text += std::string(SumKey) + sumOf(text) + '\n';
    return text;
}

bool setupStampHolds(const std::string &dir, const std::string &tool)
{
    const Folder folder(dir);
    if (folder.fd() < 0)
        return false;
    const std::optional<std::string> stamp = readStamp(folder.fd());
    if (!stamp || !std::string_view(*stamp).starts_with(Format) || stamp->back() != '\n')
        return false;
    // The last line is the sum of everything before it.
    const size_t sumAt = stamp->rfind('\n', stamp->size() - 2) + 1;
    const std::string_view body = std::string_view(*stamp).substr(0, sumAt);
    const std::string_view sumLine = std::string_view(*stamp).substr(sumAt, stamp->size() - 1 - sumAt);
    if (!sumLine.starts_with(SumKey) || sumLine.substr(SumKey.size()) != sumOf(body))
        return false;

    bool toolSeen = false;
    std::string path;
    for (size_t at = Format.size(); at < body.size();) {
        const size_t end = body.find('\n', at);
        const std::string_view line = body.substr(at, end - at);
        at = end + 1;
        if (line.starts_with("tool ")) {
            if (!same(look(AT_FDCWD, tool.c_str(), true, LLONG_MAX), line.substr(5)))
                return false;
            toolSeen = true;
        } else if (line.starts_with("exists ")) {
            path.assign(line.substr(7));
            if (!exists(folder.fd(), path.c_str()))
                return false;
        } else if (line.starts_with("file ")) {
            const size_t space = line.find(' ', 5);
            if (space == std::string_view::npos)
                return false;
            path.assign(line.substr(space + 1));
            if (!same(look(folder.fd(), path.c_str(), false, LLONG_MAX), line.substr(5, space - 5)))
                return false;
        } else {
            return false;
        }
    }
    return toolSeen;
}

} // namespace voices
