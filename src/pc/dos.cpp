// DOS file services over host files in the current directory and the folder
// that stands for C:\.
#include "pc/dos.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "pc/dosname.h"

namespace pc {

namespace {

constexpr int FirstHandle = 5;  // 0..4 belong to DOS's standard devices
constexpr int HandleCount = 20;

struct OpenFile {
    bool open = false;
    int fd = -1;
    OpenMode mode = OpenMode::Read;
    std::string target;     // a created file: where it goes on close
    std::string temporary;  // a created file: where its data is until then
    bool failed = false;    // a created file whose data did not all reach the disk
    // The file pointer is kept here and reads and writes say where they go:
    // a seek costs no system call (the search seeks before every read and
    // every line it writes).
    off_t position = 0;
};
OpenFile files[HandleCount];

std::string driveCFolder = ".";
std::string fullFolder;  // host side: a folder whose disk is full (real path)

// A created file's data lies in a file of this prefix beside its target until
// it is closed; one left by a run that never closed it is removed at the next.
constexpr const char* TemporaryPrefix = ".kt11-";

std::string realFolder(const std::string& folder) {
    char* real = realpath(folder.c_str(), nullptr);
    if (!real) return {};
    std::string out = real;
    std::free(real);
    return out;
}

bool onFullDisk(const std::string& target) {
    if (fullFolder.empty()) return false;
    const size_t slash = target.rfind('/');
    return realFolder(slash == std::string::npos ? "." : target.substr(0, slash)) == fullFolder;
}

// Exactly what dosCreate makes: the prefix, the target's name, '-' and the
// six characters mkstemp chose; other files of that prefix are not ours.
bool isTemporaryName(const std::string& name) {
    const size_t prefix = std::strlen(TemporaryPrefix);
    if (name.size() < prefix + 8 || name.compare(0, prefix, TemporaryPrefix) != 0) return false;
    const size_t dash = name.size() - 7;
    if (name[dash] != '-') return false;
    for (size_t i = dash + 1; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    std::string target;
    return dosNameOf(name.substr(prefix, dash - prefix), &target);
}

void removeTemporariesIn(const std::string& folder, int depth) {
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> folders;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISREG(st.st_mode) && isTemporaryName(name))
            unlink(path.c_str());
        else if (S_ISDIR(st.st_mode) && depth > 0)
            folders.push_back(path);
    }
    closedir(d);
    for (const std::string& f : folders) removeTemporariesIn(f, depth - 1);
}

// Hidden, system and archive bits have no home in host files; they are
// kept for the run, by host path. Read-only is the write permission.
struct ExtraAttributes {
    std::string path;
    uint16_t bits;
};
std::vector<ExtraAttributes> extraAttributes;

// The host entry in folder whose name, read as a DOS name, equals component
// without regard to case: an exact match of the upper-case name first, else
// the first in name order; a name not there yet is made upper case, as DOS
// stores it.
std::string matchInFolder(const std::string& folder, std::string_view component) {
    const std::string wanted = dosUpperCase(component);
    const std::string exact = hostNameOf(wanted);
    std::string found;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            std::string asDos;
            if (!dosNameOf(name, &asDos) || dosUpperCase(asDos) != wanted) continue;
            if (name == exact) {
                found = name;
                break;
            }
            if (found.empty() || name < found) found = name;
        }
        closedir(d);
    }
    return found.empty() ? exact : found;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Host path of a DOS name, or DosPathNotFound for every form we refuse.
DosError resolve(std::string_view name, std::string* path) {
    std::string folder = ".";
    std::string_view rest = name;
    bool onDriveC = false;
    if (name.size() >= 3 && (name[0] == 'C' || name[0] == 'c') && name[1] == ':' && name[2] == '\\') {
        folder = driveCFolder;
        rest = name.substr(3);
        onDriveC = true;
        // The folder for C:\ is ours to make; the user need not.
        if (!isDirectory(folder)) {
            std::string partial;
            for (size_t i = 0; i <= folder.size(); ++i) {
                if (i == folder.size() || folder[i] == '/') {
                    if (!partial.empty()) mkdir(partial.c_str(), 0777);
                }
                if (i < folder.size()) partial += folder[i];
            }
            if (!isDirectory(folder)) return DosPathNotFound;
        }
    }
    std::vector<std::string_view> parts;
    while (true) {
        size_t slash = rest.find('\\');
        parts.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
    }
    // Plain names have no folders; only C:\ paths do.
    if (!onDriveC && parts.size() != 1) return DosPathNotFound;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!isDosName(parts[i])) return DosPathNotFound;
        std::string next = folder + "/" + matchInFolder(folder, parts[i]);
        if (i + 1 < parts.size() && !isDirectory(next)) return DosPathNotFound;
        folder = next;
    }
    *path = folder;
    return DosOk;
}

DosError fromErrno(int error) {
    switch (error) {
    case ENOENT: return DosFileNotFound;
    case ENOTDIR: return DosPathNotFound;
    case EMFILE:
    case ENFILE: return DosTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EIO: return DosWriteFault;
    default: return DosAccessDenied;
    }
}

bool writable(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

OpenFile* fileOf(FileHandle handle) {
    if (handle < FirstHandle || handle >= HandleCount || !files[handle].open) return nullptr;
    return &files[handle];
}

DosError newHandle(FileHandle* handle) {
    for (int h = FirstHandle; h < HandleCount; ++h) {
        if (!files[h].open) {
            *handle = FileHandle(h);
            return DosOk;
        }
    }
    return DosTooManyOpenFiles;
}

uint16_t* extraOf(const std::string& path) {
    for (ExtraAttributes& e : extraAttributes)
        if (e.path == path) return &e.bits;
    return nullptr;
}

void forgetExtra(const std::string& path) {
    for (size_t i = 0; i < extraAttributes.size(); ++i)
        if (extraAttributes[i].path == path) extraAttributes.erase(extraAttributes.begin() + long(i));
}

bool syncFolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void discard(OpenFile& f) {
    if (f.fd >= 0) ::close(f.fd);
    if (!f.temporary.empty()) unlink(f.temporary.c_str());
    f = OpenFile{};
}

} // namespace

DosError dosOpen(std::string_view name, OpenMode mode, FileHandle* handle) {
    std::string path;
    if (DosError e = resolve(name, &path)) return e;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return fromErrno(errno);
    if (S_ISDIR(st.st_mode)) return DosAccessDenied;
    if (mode != OpenMode::Read && !writable(st)) return DosAccessDenied;
    FileHandle h;
    if (DosError e = newHandle(&h)) return e;
    int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return fromErrno(errno);
    files[h] = OpenFile{true, fd, mode, {}, {}, false};
    *handle = h;
    return DosOk;
}

DosError dosCreate(std::string_view name, FileHandle* handle) {
    std::string path;
    if (DosError e = resolve(name, &path)) return e;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || !writable(st)))
        return DosAccessDenied;
    FileHandle h;
    if (DosError e = newHandle(&h)) return e;
    size_t slash = path.rfind('/');
    std::string temporary = path.substr(0, slash + 1) + TemporaryPrefix + path.substr(slash + 1) + "-XXXXXX";
    std::vector<char> buffer(temporary.begin(), temporary.end());
    buffer.push_back('\0');
    int fd = mkstemp(buffer.data());
    if (fd < 0) return fromErrno(errno);
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    files[h] = OpenFile{true, fd, OpenMode::ReadWrite, path, buffer.data(), false};
    *handle = h;
    return DosOk;
}

DosError dosRead(FileHandle handle, void* buffer, uint32_t length, uint32_t* done) {
    *done = 0;
    OpenFile* f = fileOf(handle);
    if (!f) return DosInvalidHandle;
    if (f->mode == OpenMode::Write) return DosAccessDenied;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (*done < length) {
        ssize_t n = ::pread(f->fd, out + *done, length - *done, f->position);
        if (n < 0) {
            if (errno == EINTR) continue;
            return *done ? DosOk : DosReadFault;
        }
        if (n == 0) break;
        *done += uint32_t(n);
        f->position += n;
    }
    return DosOk;
}

DosError dosWrite(FileHandle handle, const void* buffer, uint32_t length, uint32_t* done) {
    *done = 0;
    OpenFile* f = fileOf(handle);
    if (!f) return DosInvalidHandle;
    if (f->mode == OpenMode::Read) return DosAccessDenied;
    if (length == 0) return dosTruncate(handle);
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    if (!f->target.empty() && onFullDisk(f->target)) {
        f->failed = true;
        return DosWriteFault;
    }
    while (*done < length) {
        ssize_t n = ::pwrite(f->fd, in + *done, length - *done, f->position);
        if (n < 0) {
            if (errno == EINTR) continue;
            f->failed = true;
            // A full disk is a short count on DOS; nothing written at all is a fault.
            return *done ? DosOk : DosWriteFault;
        }
        *done += uint32_t(n);
        f->position += n;
    }
    return DosOk;
}

DosError dosSeek(FileHandle handle, int32_t distance, SeekFrom from, uint32_t* position) {
    OpenFile* f = fileOf(handle);
    if (!f) return DosInvalidHandle;
    off_t at = from == SeekFrom::Start ? off_t(uint32_t(distance)) : off_t(distance);
    if (from == SeekFrom::Current) at += f->position;
    if (from == SeekFrom::End) {
        struct stat st;
        if (fstat(f->fd, &st) != 0) return DosSeekError;
        at += st.st_size;
    }
    // Before the start is an error, as lseek has it; past the end is not.
    if (at < 0) return DosSeekError;
    f->position = at;
    *position = uint32_t(at);
    return DosOk;
}

DosError dosTruncate(FileHandle handle) {
    OpenFile* f = fileOf(handle);
    if (!f) return DosInvalidHandle;
    if (f->mode == OpenMode::Read) return DosAccessDenied;
    if (ftruncate(f->fd, f->position) != 0) return DosWriteFault;
    return DosOk;
}

DosError dosClose(FileHandle handle) {
    OpenFile* f = fileOf(handle);
    if (!f) return DosInvalidHandle;
    if (f->target.empty()) {
        ::close(f->fd);
        *f = OpenFile{};
        return DosOk;
    }
    // The old file is replaced only once the new data is safely on the disk.
    bool ok = !f->failed && fsync(f->fd) == 0;
    ok = ::close(f->fd) == 0 && ok;
    f->fd = -1;
    if (ok) ok = rename(f->temporary.c_str(), f->target.c_str()) == 0;
    if (!ok) {
        discard(*f);
        return DosWriteFault;
    }
    forgetExtra(f->target);
    syncFolderOf(f->target);
    *f = OpenFile{};
    return DosOk;
}

DosError dosGetAttributes(std::string_view name, uint16_t* attributes) {
    std::string path;
    if (DosError e = resolve(name, &path)) return e;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return fromErrno(errno);
    uint16_t bits;
    if (S_ISDIR(st.st_mode)) {
        bits = AttrDirectory;
    } else {
        uint16_t* extra = extraOf(path);
        bits = extra ? *extra : uint16_t(AttrArchive);
    }
    if (!writable(st)) bits |= AttrReadOnly;
    *attributes = bits;
    return DosOk;
}

DosError dosSetAttributes(std::string_view name, uint16_t attributes) {
    std::string path;
    if (DosError e = resolve(name, &path)) return e;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return fromErrno(errno);
    if (S_ISDIR(st.st_mode) || (attributes & (AttrDirectory | 0x08))) return DosAccessDenied;
    mode_t mode = st.st_mode & 07777;
    if (attributes & AttrReadOnly) {
        mode &= mode_t(~0222);
    } else if (!writable(st)) {
        mode_t mask = umask(0);
        umask(mask);
        mode |= (0222 & ~mask) | S_IWUSR;
    }
    if (chmod(path.c_str(), mode) != 0) return fromErrno(errno);
    uint16_t extra = attributes & (AttrHidden | AttrSystem | AttrArchive);
    if (uint16_t* known = extraOf(path))
        *known = extra;
    else
        extraAttributes.push_back(ExtraAttributes{path, extra});
    return DosOk;
}

bool dosExists(std::string_view name) {
    std::string path;
    if (resolve(name, &path) != DosOk) return false;
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

DosError dosMakeDirectory(std::string_view name) {
    std::string path;
    if (DosError e = resolve(name, &path)) return e;
    if (mkdir(path.c_str(), 0777) != 0) return errno == ENOENT ? DosPathNotFound : DosAccessDenied;
    return DosOk;
}

DosError dosDelete(std::string_view name) {
    std::string path;
    if (DosError e = resolve(name, &path)) return e;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return fromErrno(errno);
    if (S_ISDIR(st.st_mode) || !writable(st)) return DosAccessDenied;
    if (unlink(path.c_str()) != 0) return fromErrno(errno);
    forgetExtra(path);
    return DosOk;
}

void dosResetHandles() {
    for (OpenFile& f : files)
        if (f.open) discard(f);
    extraAttributes.clear();
    fullFolder.clear();
}

void dosCloseAll() {
    for (int h = FirstHandle; h < HandleCount; ++h)
        if (files[h].open) dosClose(FileHandle(h));
}

void dosRemoveTemporaries() {
    removeTemporariesIn(".", 0);
    // C:\ and the folders in it, such as C:\KT#11 of the settings file.
    removeTemporariesIn(driveCFolder, 1);
}

void setFullDiskFolder(std::string_view folder) {
    fullFolder = folder.empty() ? std::string() : realFolder(std::string(folder));
}

void setDriveCFolder(std::string_view folder) {
    driveCFolder = folder.empty() ? "." : std::string(folder);
    while (driveCFolder.size() > 1 && driveCFolder.back() == '/') driveCFolder.pop_back();
}

} // namespace pc
